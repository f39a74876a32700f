import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MeProfile } from '$lib/host/records/profile';
import { deferred, settle } from '../../../test/deferred';
import { installFakeShell, Rejection, type FakeShell } from '../../../test/fakeShell';
import { NETWORK_ERROR, sampleProfile, type SampleUser } from '../../../test/profiles';
import { recordsWith } from '../../../test/records';
import ProfileSetupScreen from './ProfileSetupScreen.svelte';

let shell: FakeShell;

beforeEach(() => {
  shell = installFakeShell();
  shell.answer('save_doctor_signature', () => sampleProfile());
});

afterEach(() => shell.uninstall());

function mount(user: Partial<SampleUser> = {}, props: { editing?: boolean } = {}) {
  const onsaved = vi.fn();
  const onsignout = vi.fn();
  const onback = vi.fn();
  const records = recordsWith(MeProfile.parse(sampleProfile(user)));
  render(ProfileSetupScreen, {
    get profile() {
      return records.profile!;
    },
    records,
    onsaved,
    onsignout,
    onback,
    ...props,
  });
  return { onsaved, onsignout, onback };
}

// The area is shown at half its size, 300 × 125 pixels, from (10, 20).
function area(): SVGSVGElement {
  const svg = screen.getByRole('application', {
    name: 'Área para desenhar assinatura',
  }) as unknown as SVGSVGElement;
  svg.getBoundingClientRect = () => ({ left: 10, top: 20, width: 300, height: 125 }) as DOMRect;
  return svg;
}

type Pointer = { pointerId?: number; button?: number };

async function stroke(points: Array<[number, number]>, pointer: Pointer = {}, end: 'up' | 'cancel' = 'up') {
  const svg = area();
  const init = { pointerId: pointer.pointerId ?? 1, button: pointer.button ?? 0 };
  const [first, ...rest] = points;
  await fireEvent.pointerDown(svg, { ...init, clientX: first![0], clientY: first![1] });
  for (const [clientX, clientY] of rest) await fireEvent.pointerMove(svg, { ...init, clientX, clientY });
  if (end === 'up') await fireEvent.pointerUp(svg, init);
  else await fireEvent.pointerCancel(svg, init);
}

const strokes = () => document.querySelectorAll('polyline:not([data-in-progress])');
const saveButton = () => screen.getByRole('button', { name: /^Salvar/ });

async function fill(name: string, crm: string, state: string): Promise<void> {
  await fireEvent.input(screen.getByLabelText('Nome completo'), { target: { value: name } });
  const crmField = screen.getByLabelText('CRM') as HTMLInputElement;
  crmField.value = crm;
  await fireEvent.input(crmField);
  await fireEvent.change(screen.getByLabelText('Estado do CRM'), { target: { value: state } });
}

const LONG_NAME = `Ana ${'b'.repeat(116)}`; // 120 characters

describe('what may be saved', () => {
  it.each<[string, string, string, string, Array<[number, number]>, boolean]>([
    [
      'a complete form',
      'Ana Souza',
      '123456',
      'SP',
      [
        [20, 30],
        [40, 30],
      ],
      true,
    ],
    [
      'a name of five characters in two words',
      'Al Bo',
      '1',
      'AC',
      [
        [20, 30],
        [40, 30],
      ],
      true,
    ],
    [
      'a name of 120 characters',
      LONG_NAME,
      '1234567',
      'TO',
      [
        [20, 30],
        [40, 30],
      ],
      true,
    ],
    [
      'a one-word name',
      'Anabeatriz',
      '123456',
      'SP',
      [
        [20, 30],
        [40, 30],
      ],
      false,
    ],
    [
      'a name of four characters',
      'A Bc',
      '123456',
      'SP',
      [
        [20, 30],
        [40, 30],
      ],
      false,
    ],
    [
      'a name of spaces around one word',
      '   Ana   ',
      '123456',
      'SP',
      [
        [20, 30],
        [40, 30],
      ],
      false,
    ],
    [
      'no CRM',
      'Ana Souza',
      '',
      'SP',
      [
        [20, 30],
        [40, 30],
      ],
      false,
    ],
    [
      'no state',
      'Ana Souza',
      '123456',
      '',
      [
        [20, 30],
        [40, 30],
      ],
      false,
    ],
    // 8 pixels on screen are 16 units of the area: too short to be a signature.
    [
      'a signature shorter than 20 units',
      'Ana Souza',
      '123456',
      'SP',
      [
        [20, 30],
        [28, 30],
      ],
      false,
    ],
  ])('%s: %s', async (_label, name, crm, state, points, enabled) => {
    mount({ full_name: null, crm: null, crm_uf: null });
    await fill(name, crm, state);
    await stroke(points);
    // The button refuses by aria-disabled and stays in the Tab order, where it says what is missing.
    expect(saveButton()).not.toBeDisabled();
    expect(saveButton().getAttribute('aria-disabled')).toBe(enabled ? null : 'true');
    if (enabled) expect(saveButton()).not.toHaveAccessibleDescription();
    else expect(saveButton()).toHaveAccessibleDescription(/^Para continuar, falta .+\.$/);
    if (!enabled) {
      await fireEvent.click(saveButton());
      await settle();
      expect(shell.calls.filter((call) => call.command === 'save_doctor_signature')).toEqual([]);
    }
  });

  it('keeps only the digits of the CRM, at most seven, and caps the name at 120 characters', async () => {
    mount({ crm: null });
    const crm = screen.getByLabelText('CRM') as HTMLInputElement;
    crm.value = 'CRM 12a345678';
    await fireEvent.input(crm);
    expect(crm).toHaveValue('1234567');
    expect(screen.getByLabelText('Nome completo')).toHaveAttribute('maxlength', '120');
  });

  it('starts from the profile, with "UF" for a state that is not one of the 27', () => {
    mount({ full_name: 'Ana Souza', crm: '987', crm_uf: 'XX' });
    expect(screen.getByLabelText('Nome completo')).toHaveValue('Ana Souza');
    expect(screen.getByLabelText('CRM')).toHaveValue('987');
    const state = screen.getByLabelText('Estado do CRM') as HTMLSelectElement;
    expect(state.selectedOptions[0]).toHaveTextContent('UF');
    expect(state.options[1]).toHaveTextContent('AC — Acre');
    expect(state.options).toHaveLength(28);
  });
});

describe('by keyboard and screen reader', () => {
  it('meets the signature area by Tab, says how it is drawn, and marks the fields required', async () => {
    mount({ full_name: null, crm: null, crm_uf: null });
    const pad = area();
    expect(pad).toHaveAttribute('tabindex', '0');
    expect(pad).toHaveAccessibleDescription('Desenhe com o mouse, trackpad ou toque na área abaixo.');
    for (const label of ['Nome completo', 'CRM', 'Estado do CRM'])
      expect(screen.getByLabelText(label)).toHaveAttribute('aria-required', 'true');
    // Nothing to draw on while the screen saves: out of the Tab order then.
    await fill('Ana Souza', '123456', 'SP');
    await stroke([
      [20, 30],
      [40, 30],
    ]);
    shell.answer('save_doctor_signature', () => deferred().promise);
    await fireEvent.click(saveButton());
    expect(area()).toHaveAttribute('tabindex', '-1');
  });

  it('makes "Salvar e continuar" anew for each sentence of what is missing, keeping its focus', async () => {
    mount({ full_name: null, crm: null, crm_uf: null });
    const first = saveButton();
    expect(first).toHaveAccessibleDescription(
      'Para continuar, falta o nome completo (nome e sobrenome), o número do CRM, o estado do CRM e a assinatura.',
    );
    await fill('Ana Souza', '123456', 'SP');
    // A screen reader keeps the description of a button it met: only a new one says the new sentence.
    const second = saveButton();
    expect(second).not.toBe(first);
    expect(second).toHaveAccessibleDescription('Para continuar, falta a assinatura.');
    second.focus();
    await stroke([
      [20, 30],
      [40, 30],
    ]);
    await settle();
    const third = saveButton();
    expect(third).not.toBe(second);
    expect(third).not.toHaveAccessibleDescription();
    // The new button takes the focus on the next frame.
    await vi.waitFor(() => expect(third).toHaveFocus());
  });
});

describe('drawing', () => {
  it('maps the pointer into the area, captures it and keeps the stroke', async () => {
    mount();
    const svg = area();
    svg.setPointerCapture = vi.fn();
    await stroke(
      [
        [10, 20],
        [160, 82.5],
        [400, 400],
      ],
      { pointerId: 7 },
    );
    expect(svg.setPointerCapture).toHaveBeenCalledWith(7);
    expect(strokes()).toHaveLength(1);
    expect(strokes()[0]).toHaveAttribute('points', '0.0,0.0 300.0,125.0 600.0,250.0');
  });

  it.each<[string, () => Promise<void>]>([
    ['a tap without movement', () => stroke([[50, 50]])],
    [
      'a secondary button',
      () =>
        stroke(
          [
            [50, 50],
            [150, 50],
          ],
          { button: 2 },
        ),
    ],
    [
      'a cancelled pointer',
      () =>
        stroke(
          [
            [50, 50],
            [150, 50],
          ],
          {},
          'cancel',
        ),
    ],
  ])('leaves nothing for %s', async (_label, draw) => {
    mount();
    await draw();
    expect(strokes()).toHaveLength(0);
    expect(document.querySelector('polyline[data-in-progress]')).toBeNull();
  });

  it('follows only the pointer that draws', async () => {
    mount();
    const svg = area();
    await fireEvent.pointerDown(svg, { pointerId: 1, button: 0, clientX: 20, clientY: 30 });
    await fireEvent.pointerDown(svg, { pointerId: 2, button: 0, clientX: 200, clientY: 100 });
    await fireEvent.pointerMove(svg, { pointerId: 2, clientX: 250, clientY: 100 });
    await fireEvent.pointerUp(svg, { pointerId: 2 });
    await fireEvent.pointerMove(svg, { pointerId: 1, clientX: 60, clientY: 30 });
    await fireEvent.pointerUp(svg, { pointerId: 1 });
    expect(strokes()).toHaveLength(1);
    expect(strokes()[0]).toHaveAttribute('points', '20.0,20.0 100.0,20.0');
  });

  it('clears every stroke with "Limpar", which needs something to clear', async () => {
    mount();
    const clear = screen.getByRole('button', { name: 'Limpar' });
    expect(clear).toBeDisabled();
    await stroke([
      [20, 30],
      [80, 30],
    ]);
    await stroke([
      [20, 60],
      [80, 60],
    ]);
    expect(strokes()).toHaveLength(2);
    await fireEvent.click(clear);
    expect(strokes()).toHaveLength(0);
    expect(clear).toBeDisabled();
  });

  it('starts no 129th stroke', async () => {
    const full = Array.from({ length: 128 }, (_, index) => [
      { x: 10, y: index },
      { x: 40, y: index },
    ]);
    shell.answer('get_doctor_signature', () => ({ strokes: full }));
    mount({}, { editing: true });
    await settle();
    expect(strokes()).toHaveLength(128);
    await stroke([
      [20, 100],
      [200, 100],
    ]);
    expect(strokes()).toHaveLength(128);
  });
});

describe('saving', () => {
  async function filled(props: { editing?: boolean } = {}) {
    shell.answer('get_doctor_signature', () => null);
    const callbacks = mount({ full_name: '  Ana   Souza ', crm: '123456', crm_uf: 'PR' }, props);
    await settle();
    await stroke([
      [20, 30],
      [80, 30],
    ]);
    return callbacks;
  }

  it('sends the trimmed name, the CRM, the state and the drawing, and hands the new profile on', async () => {
    const { onsaved, onback } = await filled();
    await fireEvent.click(saveButton());
    await settle();
    expect(shell.calls.at(-1)).toEqual({
      command: 'save_doctor_signature',
      args: {
        input: {
          full_name: 'Ana   Souza',
          crm: '123456',
          crm_uf: 'PR',
          drawing: {
            strokes: [
              [
                { x: 20, y: 20 },
                { x: 140, y: 20 },
              ],
            ],
          },
        },
      },
    });
    expect(onsaved).toHaveBeenCalledWith(MeProfile.parse(sampleProfile()));
    expect(onback).not.toHaveBeenCalled();
  });

  it('holds the form while saving and keeps it filled when saving fails', async () => {
    const reply = deferred();
    shell.answer('save_doctor_signature', () => reply.promise);
    const { onsaved } = await filled();
    await fireEvent.click(saveButton());
    expect(screen.getByRole('status')).toHaveTextContent('Salvando seu perfil…');
    expect(screen.getByLabelText('Nome completo')).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Sair da conta' })).toBeDisabled();
    expect(saveButton()).toHaveAttribute('aria-disabled', 'true');
    reply.reject(NETWORK_ERROR);
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(NETWORK_ERROR.message);
    expect(screen.getByLabelText('Nome completo')).toHaveValue('  Ana   Souza ');
    expect(strokes()).toHaveLength(1);
    expect(saveButton()).toBeEnabled();
    expect(onsaved).not.toHaveBeenCalled();
  });

  it('goes back after a save in the signature editor', async () => {
    const { onsaved, onback } = await filled({ editing: true });
    expect(saveButton()).toHaveTextContent('Salvar assinatura');
    await fireEvent.click(saveButton());
    await settle();
    expect(onsaved).toHaveBeenCalledOnce();
    expect(onback).toHaveBeenCalledOnce();
  });

  it('offers "Sair da conta" in the set-up', async () => {
    const { onsignout } = mount();
    await fireEvent.click(screen.getByRole('button', { name: 'Sair da conta' }));
    expect(onsignout).toHaveBeenCalledOnce();
    expect(screen.queryByRole('button', { name: 'Voltar' })).toBeNull();
  });
});

describe('the stored signature', () => {
  it('is not loaded in the set-up, even when one is configured', async () => {
    mount();
    await settle();
    expect(shell.calls).toEqual([]);
    expect(strokes()).toHaveLength(0);
  });

  it('is loaded in the editor, which waits for it', async () => {
    const reply = deferred();
    shell.answer('get_doctor_signature', () => reply.promise);
    mount({}, { editing: true });
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Sua assinatura');
    expect(screen.getByRole('status')).toHaveTextContent('Carregando assinatura…');
    expect(screen.getByRole('button', { name: 'Voltar' })).toBeDisabled();
    reply.resolve({
      strokes: [
        [
          { x: 1, y: 2, pressure: 0.5 },
          { x: 30, y: 2 },
        ],
      ],
    });
    await settle();
    expect(strokes()).toHaveLength(1);
    expect(screen.queryByRole('status')).toBeNull();
    expect(saveButton()).toBeEnabled();
  });

  it('reports a failed load and leaves the area empty', async () => {
    shell.answer('get_doctor_signature', () => new Rejection(NETWORK_ERROR));
    mount({}, { editing: true });
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(NETWORK_ERROR.message);
    expect(strokes()).toHaveLength(0);
    expect(screen.getByRole('button', { name: 'Voltar' })).toBeEnabled();
  });
});
