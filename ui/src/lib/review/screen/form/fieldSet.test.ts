import { describe, expect, it } from 'vitest';
import type { Group } from '$lib/schema/document';
import { fieldIndex, findReport } from '$lib/schema/reports';
import type { ClinicalValues } from '$lib/schema/values';
import { compiledSchema } from '../../../../test/compiledSchema';
import {
  displayedFieldKeys,
  formGroups,
  groupFormFields,
  keepUnchangedGroups,
  type FieldSetInput,
} from './fieldSet';

const schema = compiledSchema();
const fieldByKey = fieldIndex(schema);

function reportGroups(kind: string): Group[] {
  const report = findReport(schema, kind);
  if (report === undefined) throw new Error(kind);
  return report.group_ids.flatMap((id) => schema.groups.find((group) => group.id === id) ?? []);
}

function primaryOf(kind: string): string[] {
  return findReport(schema, kind)?.primary_field_keys ?? [];
}

function group(id: string): Group {
  const found = schema.groups.find((candidate) => candidate.id === id);
  if (found === undefined) throw new Error(id);
  return found;
}

function input(values: ClinicalValues, overrides: Partial<FieldSetInput> = {}): FieldSetInput {
  return { fieldByKey, values, primaryKeys: [], revealedKeys: [], visibilityKeys: [], ...overrides };
}

const keysOf = (groupId: string, fieldInput: FieldSetInput) =>
  groupFormFields(group(groupId), fieldInput).map((field) => field.key);

describe('the fields of a group on the form', () => {
  const morphology2 = primaryOf('morfologico2_tri');

  it('follows the dating source: informed shows the gestational age, a previous ultrasound its own data', () => {
    const informed = keysOf('metadata', input({ dating_source: 'informed' }, { primaryKeys: morphology2 }));
    expect(informed).toEqual([
      'exam_date_iso_extracted',
      'dating_source',
      'ga_weeks_extracted',
      'ga_days_extracted',
      'numero_fetos',
    ]);
    const previous = keysOf(
      'metadata',
      input({ dating_source: 'previous_ultrasound' }, { primaryKeys: morphology2 }),
    );
    expect(previous).toEqual([
      'exam_date_iso_extracted',
      'dating_source',
      'dating_ultrasound_date_iso',
      'dating_ultrasound_ga_weeks',
      'dating_ultrasound_ga_days',
      'numero_fetos',
    ]);
  });

  it.each<[string, ClinicalValues, Partial<FieldSetInput>]>([
    ['the days named by an issue', {}, { visibilityKeys: ['ga_days_extracted'] }],
    ['the days revealed', {}, { revealedKeys: ['ga_days_extracted'] }],
    ['the weeks holding a value', { ga_weeks_extracted: 20 }, {}],
    ['the days holding a value', { ga_days_extracted: 3 }, {}],
  ])('keeps the gestational-age pair together: %s brings both', (_case, values, overrides) => {
    const pair = {
      id: 'pair',
      title: 'IG',
      symbol: '',
      field_keys: ['lmp_iso_extracted', 'ga_weeks_extracted', 'ga_days_extracted'],
    };
    expect(groupFormFields(pair, input(values, overrides)).map((field) => field.key)).toEqual([
      'ga_weeks_extracted',
      'ga_days_extracted',
    ]);
  });

  it.each<[string, ClinicalValues, Partial<FieldSetInput>, string[]]>([
    ['a reason field is not on the form by itself', {}, {}, []],
    [
      'revealed while the measurement is missing',
      {},
      { revealedKeys: ['bpd_unavailable_reason'] },
      ['bpd_unavailable_reason'],
    ],
    [
      'revealed, it stays after the measurement is typed',
      { bpd: 45 },
      { revealedKeys: ['bpd_unavailable_reason'] },
      ['bpd', 'bpd_unavailable_reason'],
    ],
    [
      'named by an issue, it stays too',
      { bpd: 45 },
      { visibilityKeys: ['bpd_unavailable_reason'] },
      ['bpd', 'bpd_unavailable_reason'],
    ],
    [
      'holding a value, it stays',
      { bpd: 45, bpd_unavailable_reason: 'fetal_position' },
      {},
      ['bpd', 'bpd_unavailable_reason'],
    ],
    [
      'primary only: shown while the measurement is missing',
      {},
      { primaryKeys: ['bpd_unavailable_reason'] },
      ['bpd_unavailable_reason'],
    ],
    [
      'primary only: gone once the measurement is typed',
      { bpd: 45 },
      { primaryKeys: ['bpd_unavailable_reason'] },
      ['bpd'],
    ],
  ])('%s', (_case, values, overrides, expected) => {
    const biometry = { ...group('biometry'), field_keys: ['bpd', 'bpd_unavailable_reason'] };
    expect(groupFormFields(biometry, input(values, overrides)).map((field) => field.key)).toEqual(expected);
  });

  it('shows a conditional reason field only when asked for, and only while its condition holds', () => {
    const echo = primaryOf('ecocardiograma_fetal');
    const present = { atividade_cardiaca_status: 'present' };
    const revealed = { primaryKeys: echo, revealedKeys: ['bcf_unavailable_reason'] };
    expect(keysOf('echo_vitality', input(present, { primaryKeys: echo }))).not.toContain(
      'bcf_unavailable_reason',
    );
    expect(keysOf('echo_vitality', input(present, revealed))).toContain('bcf_unavailable_reason');
    expect(keysOf('echo_vitality', input({ ...present, bcf: 140 }, revealed))).toContain(
      'bcf_unavailable_reason',
    );
    expect(keysOf('echo_vitality', input({ atividade_cardiaca_status: 'absent' }, revealed))).not.toContain(
      'bcf_unavailable_reason',
    );
  });

  it('skips keys the schema does not know', () => {
    const odd = { id: 'odd', title: 'X', symbol: '', field_keys: ['no_such_field', 'bpd'] };
    expect(
      groupFormFields(odd, input({}, { primaryKeys: ['no_such_field', 'bpd'] })).map((field) => field.key),
    ).toEqual(['bpd']);
  });
});

describe('the groups of a form', () => {
  it('leaves out groups with no field and gives the screen the same set it shows', () => {
    const groups = reportGroups('morfologico2_tri');
    const fieldInput = input(
      { dating_source: 'informed', observacoes: '  ' },
      { primaryKeys: primaryOf('morfologico2_tri') },
    );
    const shown = formGroups(groups, fieldInput);
    expect(shown.map(({ group: { id } }) => id)).not.toContain('notes');
    expect(shown.map(({ group: { id } }) => id)).toContain('biometry');
    const displayed = displayedFieldKeys(groups, fieldInput);
    expect([...displayed].sort()).toEqual(
      [...new Set(shown.flatMap(({ fields }) => fields.map((field) => field.key)))].sort(),
    );
  });

  it('brings a conditional field on when its condition starts to hold', () => {
    const groups = reportGroups('obstetrico1_tri');
    const fieldInput = input({ numero_fetos: 1 }, { primaryKeys: primaryOf('obstetrico1_tri') });
    expect(displayedFieldKeys(groups, fieldInput).has('corionicidade')).toBe(false);
    const twins = displayedFieldKeys(groups, { ...fieldInput, values: { numero_fetos: 2 } });
    expect(twins.has('corionicidade')).toBe(true);
    expect(twins.has('amnionicidade')).toBe(true);
  });

  it('is empty when nothing is primary, revealed or filled', () => {
    expect(formGroups(reportGroups('mamas'), input({}))).toEqual([]);
  });
});

describe('the form groups kept from one keystroke to the next', () => {
  const groups = reportGroups('ecocardiograma_fetal');
  const primaryKeys = primaryOf('ecocardiograma_fetal');
  const shown = (values: ClinicalValues) => formGroups(groups, input(values, { primaryKeys }));

  it('keeps the previous list when an edit moves no field', () => {
    const before = shown({ bcf: 140 });
    expect(keepUnchangedGroups(before, shown({ bcf: 141 }))).toBe(before);
  });

  it('takes the new fields of a group that changed and keeps the others', () => {
    const before = shown({ bcf: 140 });
    const next = shown({ bcf: 14 });
    const kept = keepUnchangedGroups(before, next);
    expect(kept).not.toBe(before);
    expect(kept.map((entry) => entry.fields.map((field) => field.key))).toEqual(
      next.map((entry) => entry.fields.map((field) => field.key)),
    );
    const changed = kept.filter((entry) => !before.includes(entry));
    expect(changed.length).toBeGreaterThan(0);
    for (const entry of kept.filter((item) => before.includes(item)))
      expect(next.find((item) => item.group.id === entry.group.id)?.fields).toEqual(entry.fields);
  });

  it('drops a group that no longer shows a field', () => {
    const before = shown({ bcf: 14 });
    const kept = keepUnchangedGroups(before, before.slice(1));
    expect(kept.map((entry) => entry.group.id)).toEqual(before.slice(1).map((entry) => entry.group.id));
  });
});
