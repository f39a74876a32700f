import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ValidationIssue } from '$lib/host/records/validation';
import type { Field } from '$lib/schema/document';
import { fieldIndex } from '$lib/schema/reports';
import { compiledSchema } from '../../../../test/compiledSchema';
import { issue } from '../../../../test/sessionHarness';
import ClinicalField from './ClinicalField.svelte';

const fields = fieldIndex(compiledSchema());

function field(key: string): Field {
  const found = fields.get(key);
  if (found === undefined) throw new Error(key);
  return found;
}

function warning(key: string, message: string): ValidationIssue {
  return { ...issue(key, message), severity: 'warning' };
}

type Props = Partial<Parameters<typeof render<typeof ClinicalField>>[1] & object> & Record<string, unknown>;

function renderField(key: string, props: Props = {}) {
  const onchange = vi.fn();
  const onlocalerror = vi.fn();
  const onremove = vi.fn();
  const view = render(ClinicalField, {
    props: {
      field: field(key),
      value: undefined,
      calculationState: 'current',
      calculationsCurrent: true,
      onchange,
      onlocalerror,
      onremove,
      ...props,
    },
  });
  const control = () =>
    document.getElementById(key) as HTMLInputElement & HTMLSelectElement & HTMLTextAreaElement;
  return { ...view, onchange, onlocalerror, onremove, control };
}

async function type(element: HTMLElement, text: string): Promise<void> {
  await fireEvent.input(element, { target: { value: text } });
}

afterEach(() => {
  vi.useRealTimers();
});

// Every kind, by the one table a new kind must join: its element and the keyboard it asks for.
const CONTROLS: Record<Field['input'], [string, string | null]> = {
  boolean: ['SELECT', null],
  options: ['SELECT', null],
  long_text: ['TEXTAREA', null],
  date: ['INPUT', 'numeric'],
  integer: ['INPUT', 'numeric'],
  decimal: ['INPUT', 'decimal'],
  text: ['INPUT', null],
};

describe('each kind of field', () => {
  it.each(Object.entries(CONTROLS))('%s is entered with its own control', (kind, [element, inputMode]) => {
    const base = field('bpd');
    const options = kind === 'options' ? [{ value: 'a', label: 'A', detail: null }] : [];
    const { control } = renderField('bpd', { field: { ...base, input: kind as Field['input'], options } });
    expect(control().tagName).toBe(element);
    expect(control().getAttribute('inputmode')).toBe(inputMode);
  });
});

describe('a decimal field', () => {
  it('refuses a number of about 300 digits with its message and keeps the stored value', async () => {
    const { control, onchange, onlocalerror } = renderField('bpd', { value: 45 });
    await fireEvent.focus(control());
    await type(control(), '9'.repeat(307));
    expect(onchange).not.toHaveBeenCalled();
    expect(onlocalerror).toHaveBeenLastCalledWith('bpd', 'Use somente um valor numérico válido.');
    expect(document.getElementById('bpd-errors')).toHaveTextContent('Use somente um valor numérico válido.');
  });

  it('changes the value only on a complete number and keeps a refused text with its error on leaving', async () => {
    const { control, onchange, onlocalerror, rerender } = renderField('bpd');
    const input = screen.getByLabelText('Diâmetro biparietal · mm');
    expect(input).toBe(control());
    expect(input).toHaveAttribute('inputmode', 'decimal');

    await fireEvent.focus(input);
    await type(input, '12');
    expect(onchange).toHaveBeenLastCalledWith('bpd', 12);
    await rerender({ value: 12 });
    // While typing the input keeps its own text, not the formatted value.
    expect(input).toHaveValue('12');

    await type(input, '12,');
    expect(onchange).toHaveBeenCalledTimes(1);
    expect(onlocalerror).toHaveBeenLastCalledWith('bpd', 'Complete o valor numérico.');
    expect(input).toHaveAttribute('aria-invalid', 'true');
    expect(input.getAttribute('aria-describedby')).toContain('bpd-errors');
    expect(document.getElementById('bpd-errors')).toHaveTextContent('Complete o valor numérico.');

    // Leaving the field puts nothing back over what was typed: the text and its error stay.
    await fireEvent.blur(input);
    expect(input).toHaveValue('12,');
    expect(onlocalerror).toHaveBeenLastCalledWith('bpd', 'Complete o valor numérico.');
    expect(input).toHaveAttribute('aria-invalid', 'true');
    expect(document.getElementById('bpd-errors')).toHaveTextContent('Complete o valor numérico.');

    await fireEvent.focus(input);
    expect(input).toHaveValue('12,');
    await type(input, '12,5');
    expect(onchange).toHaveBeenLastCalledWith('bpd', 12.5);
    await rerender({ value: 12.5 });
    await fireEvent.blur(input);
    expect(input).toHaveValue('12,50');
    expect(onlocalerror).toHaveBeenLastCalledWith('bpd', null);
    expect(input).not.toHaveAttribute('aria-invalid');
    expect(document.getElementById('bpd-errors')).toBeNull();
  });

  // What a paste from a machine's report brings: spaces, a no-break space, the field's unit.
  it.each<[string, string, unknown]>([
    ['a trailing space', '73,2 ', 73.2],
    ['a trailing no-break space', '73,2\u00a0', 73.2],
    ['a leading space', ' 73,2', 73.2],
    ['the field’s own unit', '73,2 mm', 73.2],
    ['the unit after a no-break space', '73,2\u00a0mm', 73.2],
    ['the unit in capitals', '73.2MM', 73.2],
  ])('reads a pasted value with %s', async (_case, text, stored) => {
    const { control, onchange, onlocalerror } = renderField('bpd', { value: 71.5 });
    await fireEvent.focus(control());
    await type(control(), text);
    expect(onchange).toHaveBeenLastCalledWith('bpd', stored);
    expect(onlocalerror).not.toHaveBeenCalledWith('bpd', expect.any(String));
  });

  it.each<[string, number | undefined]>([
    ['over a stored value', 71.5],
    ['into an empty field', undefined],
  ])('keeps a pasted text it refuses %s, after the field loses focus', async (_case, value) => {
    const { control, onchange, onlocalerror } = renderField('bpd', { value });
    await fireEvent.focus(control());
    await type(control(), '73,2 cm');
    await fireEvent.blur(control());
    expect(control()).toHaveValue('73,2 cm');
    expect(onchange).not.toHaveBeenCalled();
    expect(onlocalerror).toHaveBeenLastCalledWith('bpd', 'Use somente um valor numérico válido.');
    expect(document.getElementById('bpd-errors')).toHaveTextContent('Use somente um valor numérico válido.');
  });

  it('is typed in its display unit and stored in its own', async () => {
    const { control, onchange, onlocalerror, rerender } = renderField('mbv_mm', { value: 52.5 });
    expect(control()).toHaveValue('5,25');
    await fireEvent.focus(control());
    await type(control(), '6,257');
    expect(onlocalerror).toHaveBeenLastCalledWith('mbv_mm', 'Use no máximo 2 casas decimais.');
    await type(control(), '6,25');
    expect(onchange).toHaveBeenLastCalledWith('mbv_mm', 62.5);
    expect(onlocalerror).toHaveBeenLastCalledWith('mbv_mm', null);
    // Not being edited, the text follows the value, whoever changed it.
    await fireEvent.blur(control());
    await rerender({ value: 71 });
    expect(control()).toHaveValue('7,1');
  });

  it('clears to no value on a blank text', async () => {
    const { control, onchange } = renderField('bpd', { value: 45 });
    await fireEvent.focus(control());
    await type(control(), ' ');
    expect(onchange).toHaveBeenLastCalledWith('bpd', null);
  });
});

describe('an integer field', () => {
  it.each<[string, string, string | null, unknown[] | null]>([
    ['within the bounds', '2', null, ['placenta_grannum', 2]],
    ['above the bounds', '4', 'Informe um valor entre 0 e 3.', null],
    ['with a fraction', '2,5', 'Use somente um valor numérico válido.', null],
    ['a lone minus sign', '-', 'Complete o valor numérico.', null],
  ])('%s', async (_case, text, error, change) => {
    const { control, onchange, onlocalerror } = renderField('placenta_grannum');
    expect(control()).toHaveAttribute('inputmode', 'numeric');
    await fireEvent.focus(control());
    await type(control(), text);
    if (error === null) expect(onlocalerror).not.toHaveBeenCalled();
    else expect(onlocalerror).toHaveBeenLastCalledWith('placenta_grannum', error);
    if (change === null) expect(onchange).not.toHaveBeenCalled();
    else expect(onchange).toHaveBeenLastCalledWith(...change);
  });
});

describe('select fields', () => {
  const optionTexts = (select: HTMLSelectElement) => [...select.options].map((option) => option.text);

  it('offers the empty choice unless the field is preset and has a value', () => {
    const labels = field('placenta_status').options.map((option) => option.label);
    expect(
      optionTexts(renderField('placenta_status', { value: 'normal', allowsEmptySelection: false }).control()),
    ).toEqual(labels);
    document.body.innerHTML = '';
    expect(optionTexts(renderField('placenta_status', { allowsEmptySelection: false }).control())).toEqual([
      '— escolher —',
      ...labels,
    ]);
    document.body.innerHTML = '';
    expect(optionTexts(renderField('placenta_status', { value: 'normal' }).control())).toEqual([
      '— escolher —',
      ...labels,
    ]);
  });

  it('gives the chosen value, and no value for the empty choice', async () => {
    const { control, onchange } = renderField('placenta_status', { value: 'normal' });
    expect(control()).toHaveValue('normal');
    await fireEvent.change(control(), { target: { value: 'altered' } });
    expect(onchange).toHaveBeenLastCalledWith('placenta_status', 'altered');
    await fireEvent.change(control(), { target: { value: '' } });
    expect(onchange).toHaveBeenLastCalledWith('placenta_status', null);
  });

  it('asks a boolean with its own labels and gives true, false or no value', async () => {
    const { control, onchange } = renderField('osso_nasal_presente', { value: false });
    expect(optionTexts(control())).toEqual(['— escolher —', 'Presente', 'Ausente']);
    expect(control()).toHaveValue('false');
    for (const [choice, value] of [
      ['true', true],
      ['false', false],
      ['', null],
    ] as const) {
      await fireEvent.change(control(), { target: { value: choice } });
      expect(onchange).toHaveBeenLastCalledWith('osso_nasal_presente', value);
    }
  });

  it('names a boolean without labels Sim and Não', () => {
    const plain = { ...field('osso_nasal_presente'), boolean_true_label: null, boolean_false_label: null };
    const { control } = renderField('osso_nasal_presente', { field: plain });
    expect(optionTexts(control())).toEqual(['— escolher —', 'Sim', 'Não']);
  });
});

describe('text fields', () => {
  it('gives a one-line text unchanged, on a plain input', async () => {
    const { control, onchange, onlocalerror } = renderField('corionicidade');
    expect(control().tagName).toBe('INPUT');
    expect(control()).toHaveAttribute('type', 'text');
    expect(control()).not.toHaveAttribute('inputmode');
    await type(control(), 'Dicoriônica 1,');
    expect(onchange).toHaveBeenLastCalledWith('corionicidade', 'Dicoriônica 1,');
    expect(onlocalerror).not.toHaveBeenCalled();
  });

  it('gives long texts and texts unchanged, spaces included', async () => {
    const long = renderField('observacoes');
    expect(long.control().tagName).toBe('TEXTAREA');
    expect(long.control()).toHaveAttribute('rows', '3');
    await type(long.control(), '  Sem intercorrências. ');
    expect(long.onchange).toHaveBeenLastCalledWith('observacoes', '  Sem intercorrências. ');
  });

  it('takes the exam date’s latest day in São Paulo, again whenever it gains focus', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    // 23:30 on 2 March in São Paulo is already 3 March in UTC.
    vi.setSystemTime(new Date('2026-03-03T02:30:00Z'));
    const { control, onchange, onlocalerror } = renderField('exam_date_iso_extracted', {
      value: '2026-03-01',
    });
    await fireEvent.focus(control());
    await type(control(), '03/03/2026');
    expect(onlocalerror).toHaveBeenLastCalledWith('exam_date_iso_extracted', 'Informe uma data até hoje.');
    await fireEvent.blur(control());
    vi.setSystemTime(new Date('2026-03-03T03:30:00Z'));
    await fireEvent.focus(control());
    await type(control(), '03/03/2026');
    expect(onchange).toHaveBeenLastCalledWith('exam_date_iso_extracted', '2026-03-03');
  });
});

describe('a date field', () => {
  it('shows and takes dd/mm/aaaa in a text input, whatever the computer’s language', () => {
    const { control } = renderField('exam_date_iso_extracted', { value: '2026-03-01' });
    expect(control()).toHaveAttribute('type', 'text');
    expect(control()).toHaveAttribute('placeholder', 'dd/mm/aaaa');
    expect(control()).toHaveValue('01/03/2026');
  });

  it.each<[string, string, string, string | null, string | null]>([
    ['digits typed one after another', '01022024', '01/02/2024', '2024-02-01', null],
    ['a pasted Brazilian date', '01/02/2024', '01/02/2024', '2024-02-01', null],
    ['a pasted ISO date', '2024-02-01', '01/02/2024', '2024-02-01', null],
    ['a pasted date with spaces and single digits', ' 1/2/2024 ', '01/02/2024', '2024-02-01', null],
    [
      'a day the month does not have',
      '31/02/2024',
      '31/02/2024',
      null,
      'Informe uma data válida: dd/mm/aaaa.',
    ],
    ['a date still being typed', '01/02', '01/02', null, 'Complete a data: dd/mm/aaaa.'],
  ])('%s', async (_case, typed, shown, stored, error) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-03-03T12:00:00Z'));
    const { control, onchange, onlocalerror } = renderField('exam_date_iso_extracted');
    await fireEvent.focus(control());
    await type(control(), typed);
    expect(control()).toHaveValue(shown);
    if (stored === null) expect(onchange).not.toHaveBeenCalled();
    else expect(onchange).toHaveBeenLastCalledWith('exam_date_iso_extracted', stored);
    if (error !== null) {
      expect(onlocalerror).toHaveBeenLastCalledWith('exam_date_iso_extracted', error);
      // Left refused, the text stays with its error.
      await fireEvent.blur(control());
      expect(control()).toHaveValue(shown);
      expect(document.getElementById('exam_date_iso_extracted-errors')).toHaveTextContent(error);
    }
  });
});

describe('what a field says about itself', () => {
  it('lists the derivation and warnings as descriptions and the local error before the error issues', async () => {
    const { control } = renderField('bpd', {
      issues: [warning('bpd', 'Confira a medida.'), issue('bpd', 'Informe o DBP.')],
      derivation: {
        rationale: 'Calculado pela circunferência cefálica.',
        premises: [
          { label: 'Circunferência cefálica', text: '170,5' },
          { label: 'ga_weeks_extracted', text: '20' },
        ],
      },
    });
    expect(screen.getByText('Valor preenchido pelo servidor')).toBeInTheDocument();
    const description = document.getElementById('bpd-description');
    expect(description).toHaveTextContent(
      'Origem automática: Calculado pela circunferência cefálica. Base: Circunferência cefálica = 170,5; ga_weeks_extracted = 20.',
    );
    expect(description).toHaveTextContent('Confira a medida.');
    expect(description).not.toHaveTextContent('Informe o DBP.');
    expect(control()).toHaveAttribute('aria-describedby', 'bpd-description bpd-errors');
    expect(control()).toHaveAttribute('aria-invalid', 'true');

    await fireEvent.focus(control());
    await type(control(), '1,');
    const errors = within(document.getElementById('bpd-errors') as HTMLElement).getAllByText(/./);
    expect(errors.map((node) => node.textContent)).toEqual(['Complete o valor numérico.', 'Informe o DBP.']);
  });

  it('describes nothing and is valid with no messages', () => {
    const { control } = renderField('bpd', { value: 45 });
    expect(control()).not.toHaveAttribute('aria-describedby');
    expect(control()).not.toHaveAttribute('aria-invalid');
    expect(screen.queryByText('Valor preenchido pelo servidor')).toBeNull();
  });

  it('is named by its full label and the compact one it shows, and opens the full name on request', async () => {
    const { control } = renderField('bpd');
    // What a voice command says (the shown label) is in the name; a screen reader hears the full one first.
    const shown = document.querySelector('label[for="bpd"]')!;
    expect(shown).toHaveTextContent(/^DBP\s*·\s*mm$/);
    expect(control()).toHaveAccessibleName('Diâmetro biparietal · mm DBP mm');
    const button = screen.getByRole('button', { name: 'Mostrar nome completo' });
    // For the pointer only: no Tab stop per field, and no text of its own that its name would not say.
    expect(button).toHaveAttribute('tabindex', '-1');
    expect(button).toHaveTextContent(/^\?$/);
    expect(screen.queryByRole('tooltip')).toBeNull();
    await fireEvent.click(button);
    const tooltip = screen.getByRole('tooltip');
    expect(tooltip).toHaveAttribute('id', 'bpd-tooltip');
    expect(tooltip).toHaveTextContent('Diâmetro biparietal');
    await fireEvent.keyDown(button, { key: 'Escape' });
    expect(screen.queryByRole('tooltip')).toBeNull();
    await fireEvent.click(button);
    await fireEvent.click(button);
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  it('reads its help with the input, which the pointer finds in the tooltip', () => {
    const help = field('bpd_unavailable_reason').help as string;
    expect(help).toBeTruthy();
    const { control } = renderField('bpd_unavailable_reason', {
      issues: [issue('bpd_unavailable_reason', 'Informe o motivo.')],
    });
    expect(control()).toHaveAccessibleDescription(`${help} Informe o motivo.`);
  });

  it('offers removal only when added by hand', async () => {
    expect(renderField('observacoes').queryByRole('button', { name: /Remover/ })).toBeNull();
    document.body.innerHTML = '';
    const { onremove } = renderField('observacoes', { removable: true });
    await fireEvent.click(screen.getByRole('button', { name: 'Remover Observações' }));
    expect(onremove).toHaveBeenCalledWith('observacoes');
  });

  it.each<[string, Props, string]>([
    ['pending', { calculationState: 'pending', calculationsCurrent: false }, 'Atualizando resultados…'],
    ['current', {}, 'p50'],
    [
      'stale after a failure',
      { calculationState: 'failed', calculationsCurrent: false },
      'Resultados pendentes de atualização.',
    ],
  ])('shows its results when %s', (_case, props, text) => {
    renderField('bpd', { results: [{ kind: 'percentile', text: 'p50' }], ...props });
    const region = screen.getByRole('group', { name: 'Resultados de Diâmetro biparietal' });
    expect(region).not.toHaveAttribute('aria-live');
    expect(region).toHaveTextContent(text);
  });
});
