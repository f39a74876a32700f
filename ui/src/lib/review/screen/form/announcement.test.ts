import { describe, expect, it } from 'vitest';
import { fieldIndex, findReport } from '$lib/schema/reports';
import type { ClinicalValues } from '$lib/schema/values';
import { compiledSchema } from '../../../../test/compiledSchema';
import type { CalculationState } from '../../model/lifecycle';
import { conditionalFormFields, NewFieldAnnouncer } from './announcement';

const schema = compiledSchema();
const fieldByKey = fieldIndex(schema);
const groups = (findReport(schema, 'obstetrico1_tri')?.group_ids ?? []).flatMap(
  (id) => schema.groups.find((group) => group.id === id) ?? [],
);
const candidates = conditionalFormFields(groups, fieldByKey);

describe('the new-field announcement', () => {
  it('considers each conditional field once and never a reason field', () => {
    const keys = candidates.map((field) => field.key);
    expect(new Set(keys).size).toBe(keys.length);
    expect(keys).toContain('corionicidade');
    expect(keys).not.toContain('bcf_unavailable_reason');
    expect(keys).not.toContain('bpd');
  });

  it('announces the fields an edit brought, only once the recalculation has answered', () => {
    const announcer = new NewFieldAnnouncer();
    const steps: Array<[ClinicalValues, CalculationState, string]> = [
      // the first look only remembers
      [{ numero_fetos: 1 }, 'incomplete', ''],
      // the edit: still waiting for the service
      [{ numero_fetos: 2 }, 'pending', ''],
      [{ numero_fetos: 2 }, 'pending', ''],
      // the answer
      [{ numero_fetos: 2 }, 'current', 'Novos campos disponíveis: Corionicidade, Amnionicidade.'],
      // nothing new since
      [{ numero_fetos: 2 }, 'current', ''],
      // fields that leave are not announced; coming back they are again
      [{ numero_fetos: 1 }, 'failed', ''],
      [{ numero_fetos: 3 }, 'incomplete', 'Novos campos disponíveis: Corionicidade, Amnionicidade.'],
    ];
    for (const [values, state, expected] of steps) {
      expect(announcer.next(candidates, values, state), JSON.stringify([values, state])).toBe(expected);
    }
  });

  it('announces nothing for fields visible from the start', () => {
    const announcer = new NewFieldAnnouncer();
    expect(announcer.next(candidates, { numero_fetos: 2 }, 'pending')).toBe('');
    expect(announcer.next(candidates, { numero_fetos: 2 }, 'current')).toBe('');
  });
});
