import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resolveReviewPatient } from '$lib/host/commands/patients';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { composedValues } from './composedText';

const DECOMPOSED = 'Jose\u0301 da Silva';

describe('composed values', () => {
  it('composes every text of a value, keys too, and keeps an already composed value as it is', () => {
    const composed = { nome: 'José da Silva', itens: ['ç', 1, null, true] };
    expect(composedValues(composed)).toBe(composed);
    expect(composedValues({ nome: DECOMPOSED, itens: ['c\u0327', 1], ['a\u0301']: 'x' })).toEqual({
      nome: 'José da Silva',
      itens: ['ç', 1],
      ['á']: 'x',
    });
  });
});

describe('what a command sends', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  it('is composed, whatever the page held', async () => {
    shell.answer('resolve_review_patient', () => ({}));
    await resolveReviewPatient({
      patientId: 'paciente-1',
      fullName: DECOMPOSED,
      birthdateIso: '1972-11-30',
      reportKind: 'tireoide',
    }).catch(() => undefined);
    const sent = JSON.stringify(shell.calls.find((call) => call.command === 'resolve_review_patient')?.args);
    expect(sent).toContain('"fullName":"José da Silva"');
    expect(sent).not.toContain('\u0301');
  });
});
