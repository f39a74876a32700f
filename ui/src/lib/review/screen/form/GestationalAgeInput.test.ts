import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import type { ValidationIssue } from '$lib/host/records/validation';
import { fieldIndex } from '$lib/schema/reports';
import { compiledSchema } from '../../../../test/compiledSchema';
import { issue } from '../../../../test/sessionHarness';
import GestationalAgeInput from './GestationalAgeInput.svelte';

const fields = fieldIndex(compiledSchema());
const weeksField = fields.get('ga_weeks_extracted')!;
const daysField = fields.get('ga_days_extracted')!;

function renderPair(props: Record<string, unknown> = {}) {
  const onchange = vi.fn();
  const onlocalerror = vi.fn();
  const view = render(GestationalAgeInput, {
    props: { weeksField, daysField, weeksValue: 20, daysValue: 3, onchange, onlocalerror, ...props },
  });
  const group = screen.getByRole('group', { name: 'Idade gestacional (IG)' });
  const weeks = within(group).getByLabelText('Semanas') as HTMLInputElement;
  const days = within(group).getByLabelText('Dias') as HTMLInputElement;
  return { ...view, onchange, onlocalerror, group, weeks, days };
}

const bothKeys = (message: string, severity: ValidationIssue['severity'] = 'error'): ValidationIssue => ({
  ...issue('ga_weeks_extracted', message),
  severity,
  target: { route: 'review', field_keys: ['ga_weeks_extracted', 'ga_days_extracted'] },
});

describe('GestationalAgeInput', () => {
  it('enters weeks and days as a pair under the field keys', () => {
    const { weeks, days } = renderPair();
    expect(weeks).toHaveAttribute('id', 'ga_weeks_extracted');
    expect(days).toHaveAttribute('id', 'ga_days_extracted');
    expect(weeks).toHaveValue('20');
    expect(days).toHaveValue('3');
    expect(weeks).toHaveAttribute('inputmode', 'numeric');
  });

  it.each([
    ['46', 'Informe um valor entre 4 e 45.'],
    ['4.5', 'Use somente um número inteiro válido.'],
    ['-', 'Use somente um número inteiro válido.'],
  ])('refuses %j in the weeks with %j and keeps it with its error on leaving', async (text, message) => {
    const { weeks, onchange, onlocalerror } = renderPair();
    await fireEvent.focus(weeks);
    await fireEvent.input(weeks, { target: { value: text } });
    expect(onchange).not.toHaveBeenCalled();
    expect(onlocalerror).toHaveBeenLastCalledWith('ga_weeks_extracted', message);
    expect(document.getElementById('ga_weeks_extracted-errors')).toHaveTextContent(message);
    expect(weeks).toHaveAttribute('aria-invalid', 'true');
    await fireEvent.blur(weeks);
    expect(weeks).toHaveValue(text);
    expect(onlocalerror).toHaveBeenLastCalledWith('ga_weeks_extracted', message);
    expect(weeks).toHaveAttribute('aria-invalid', 'true');
  });

  it('gives integers, and no value for a blank input without an error', async () => {
    const { weeks, days, onchange, onlocalerror } = renderPair();
    await fireEvent.focus(days);
    await fireEvent.input(days, { target: { value: '0' } });
    expect(onchange).toHaveBeenLastCalledWith('ga_days_extracted', 0);
    await fireEvent.focus(weeks);
    await fireEvent.input(weeks, { target: { value: '' } });
    expect(onchange).toHaveBeenLastCalledWith('ga_weeks_extracted', null);
    expect(onlocalerror).not.toHaveBeenCalled();
  });

  it('shows the messages of both keys below the pair, an issue naming both once', async () => {
    const { weeks, days } = renderPair({
      weeksIssues: [
        bothKeys('Confira a idade gestacional.', 'warning'),
        bothKeys('IG incompatível com a DUM.'),
      ],
      daysIssues: [
        bothKeys('Confira a idade gestacional.', 'warning'),
        bothKeys('IG incompatível com a DUM.'),
      ],
    });
    expect(document.getElementById('ga_weeks_extracted-description')?.textContent?.trim()).toBe(
      'Confira a idade gestacional.',
    );
    await fireEvent.focus(days);
    await fireEvent.input(days, { target: { value: '9' } });
    const errors = document.getElementById('ga_weeks_extracted-errors') as HTMLElement;
    expect(
      within(errors)
        .getAllByText(/./)
        .map((node) => node.textContent),
    ).toEqual(['Informe um valor entre 0 e 6.', 'IG incompatível com a DUM.']);
    for (const input of [weeks, days]) {
      expect(input).toHaveAttribute(
        'aria-describedby',
        'ga_weeks_extracted-description ga_weeks_extracted-errors',
      );
    }
  });

  it('explains the compact "IG" on request', async () => {
    renderPair();
    await fireEvent.click(screen.getByRole('button', { name: 'Mostrar nome completo da idade gestacional' }));
    const tooltip = screen.getByRole('tooltip');
    expect(tooltip).toHaveAttribute('id', 'gestational-age-tooltip');
    expect(tooltip).toHaveTextContent(`Idade gestacional ${weeksField.label} ${daysField.label}`);
  });

  it("reads the days' help with the days' input", () => {
    const { weeks, days } = renderPair({
      daysField: { ...daysField, help: 'Dias além das semanas completas.' },
    });
    expect(days).toHaveAccessibleDescription('Dias além das semanas completas.');
    expect(weeks).not.toHaveAttribute('aria-describedby');
  });

  it('shows only the weeks when the schema has no days field', () => {
    render(GestationalAgeInput, {
      props: { weeksField, weeksValue: 20, onchange: vi.fn(), onlocalerror: vi.fn() },
    });
    expect(screen.getByLabelText('Semanas')).toBeInTheDocument();
    expect(screen.queryByLabelText('Dias')).toBeNull();
  });
});
