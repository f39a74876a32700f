import { describe, expect, it } from 'vitest';
import { Lifetime } from '$lib/lifetime';
import { recordsWith } from '../../test/records';

const maria = {
  id: '00000000-0000-4000-8000-000000000001',
  full_name: 'Maria Clara Lima',
  cpf: null,
  birthdate: '1990-05-17',
  created_at: '2026-03-01T12:00:00Z',
  updated_at: '2026-03-01T12:00:00Z',
};

describe('the records of a session that has ended', () => {
  it('take no answer that comes after it', () => {
    const session = new Lifetime();
    const records = recordsWith(null, session);
    const read = records.read();
    session.end();
    records.patientsRead(read, [maria]);
    expect(records.patient(maria.id)).toBeUndefined();
  });
});
