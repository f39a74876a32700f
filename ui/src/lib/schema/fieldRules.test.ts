import { describe, expect, it } from 'vitest';
import { fixtureSchema } from '../../test/schemaFixture';
import type { Field } from './document';
import { isFieldAddable, reasonFieldApplies, shouldShowField } from './fieldRules';
import { findReport, fieldIndex } from './reports';

const schema = fixtureSchema();
const fields = fieldIndex(schema);
const field = (key: string) => fields.get(key) as Field;
const echoPrimary = findReport(schema, 'ecocardiograma_fetal')?.primary_field_keys ?? [];
const NONE: string[] = [];

// What the form shows: shown, and still applying with revealed and issue-named keys as overrides.
function onForm(key: string, values: Record<string, unknown>, revealed = NONE, visibility = NONE) {
  const target = field(key);
  return (
    shouldShowField(target, values, echoPrimary, revealed, visibility) &&
    reasonFieldApplies(target, values, [...revealed, ...visibility])
  );
}

describe('shouldShowField', () => {
  it.each([
    [
      'a field with a value, even a hidden conditional one',
      'gemelar_corionicidade',
      { gemelar_corionicidade: 'di' },
      true,
    ],
    ['an unconditional primary field', 'bcf', {}, true],
    ['a conditional field whose conditions hold', 'gemelar_corionicidade', { numero_fetos: 2 }, true],
    ['a conditional field whose conditions fail', 'gemelar_corionicidade', { numero_fetos: 1 }, false],
    [
      'a field whose value is a placeholder text',
      'gemelar_corionicidade',
      { gemelar_corionicidade: ' NULL ', numero_fetos: 1 },
      false,
    ],
    ['an unconditional field that is not primary', 'osso_nasal_presente', {}, false],
    [
      'a conditional primary reason field, by its conditions alone',
      'bcf_unavailable_reason',
      { atividade_cardiaca_status: 'present' },
      false,
    ],
  ])('%s → %s', (_label, key, values, expected) => {
    expect(shouldShowField(field(key), values, echoPrimary, NONE, NONE)).toBe(expected);
  });

  it('shows revealed or issue-named fields only while their conditions hold', () => {
    const target = field('bcf_unavailable_reason');
    const present = { atividade_cardiaca_status: 'present' };
    const absentBeat = { atividade_cardiaca_status: 'absent' };
    expect(shouldShowField(target, present, echoPrimary, ['bcf_unavailable_reason'], NONE)).toBe(true);
    expect(shouldShowField(target, present, echoPrimary, NONE, new Set(['bcf_unavailable_reason']))).toBe(
      true,
    );
    expect(shouldShowField(target, absentBeat, echoPrimary, ['bcf_unavailable_reason'], NONE)).toBe(false);
    expect(
      shouldShowField(field('osso_nasal_presente'), {}, echoPrimary, ['osso_nasal_presente'], NONE),
    ).toBe(true);
  });
});

describe('reason fields', () => {
  const reason = field('bpd_unavailable_reason');

  it.each([
    ['target empty', {}, NONE, true],
    ['target typed', { bpd: 45.2 }, NONE, false],
    ['target typed, reason has a value', { bpd: 45.2, bpd_unavailable_reason: 'fetal_position' }, NONE, true],
    ['target a placeholder text', { bpd: 'null' }, NONE, true],
    ['target typed, key overridden', { bpd: 45.2 }, ['bpd_unavailable_reason'], true],
  ])('%s → applies %s', (_label, values, override, expected) => {
    expect(reasonFieldApplies(reason, values, override)).toBe(expected);
  });

  it('always applies to a field that explains nothing', () => {
    expect(reasonFieldApplies(field('bpd'), { bpd: 1 })).toBe(true);
  });

  it('drops an unconditional primary reason field from the form once its target is typed', () => {
    const primary = ['bpd_unavailable_reason'];
    const shown = (values: Record<string, unknown>) =>
      shouldShowField(reason, values, primary, NONE, NONE) && reasonFieldApplies(reason, values, NONE);
    expect(shown({})).toBe(true);
    expect(shown({ bpd: 45.2 })).toBe(false);
  });
});

describe('the fetal heart-rate reason (conditional, primary in the fetal echo)', () => {
  const key = 'bcf_unavailable_reason';
  const beating = { atividade_cardiaca_status: 'present' };

  it('is offered for adding only while the heart beats and bcf is empty', () => {
    const addable = (values: Record<string, unknown>, revealed = NONE) =>
      isFieldAddable(field(key), values, echoPrimary, revealed);
    expect(addable(beating)).toBe(true);
    expect(addable({ ...beating, bcf: 140 })).toBe(false);
    expect(addable({ atividade_cardiaca_status: 'absent' })).toBe(false);
    expect(addable(beating, [key])).toBe(false);
    expect(addable({ ...beating, [key]: 'technical_not_obtained' })).toBe(false);
  });

  it('stays off the form until added, then stays after bcf is typed while its condition holds', () => {
    expect(onForm(key, beating)).toBe(false);
    expect(onForm(key, beating, [key])).toBe(true);
    expect(onForm(key, { ...beating, bcf: 140 }, [key])).toBe(true);
    expect(onForm(key, { atividade_cardiaca_status: 'absent', bcf: 140 }, [key])).toBe(false);
    expect(onForm(key, { ...beating, bcf: 140 }, NONE, [key])).toBe(true);
    expect(onForm(key, { ...beating, bcf: 140, [key]: 'technical_not_obtained' })).toBe(true);
  });
});

describe('isFieldAddable', () => {
  it.each([
    ['an unconditional field not on the form', 'osso_nasal_presente', {}, NONE, true],
    ['an unconditional primary field', 'bcf', {}, NONE, false],
    ['a field already revealed', 'osso_nasal_presente', {}, ['osso_nasal_presente'], false],
    ['a field with a value', 'osso_nasal_presente', { osso_nasal_presente: false }, NONE, false],
    [
      'a conditional field that is not a reason field, conditions holding',
      'gemelar_corionicidade',
      { numero_fetos: 2 },
      NONE,
      false,
    ],
    [
      'an unconditional reason field whose target is typed',
      'bpd_unavailable_reason',
      { bpd: 45.2 },
      NONE,
      false,
    ],
    ['an unconditional reason field whose target is empty', 'bpd_unavailable_reason', {}, NONE, true],
  ])('%s → %s', (_label, key, values, revealed, expected) => {
    expect(isFieldAddable(field(key), values, echoPrimary, revealed)).toBe(expected);
  });
});
