import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import { Lifetime } from '$lib/lifetime';
import SaveNotices from '$lib/shell/SaveNotices.svelte';
import { deferred, settle } from '../../test/deferred';
import { NETWORK_ERROR } from '../../test/profiles';
import { recordsWith } from '../../test/records';

const STAMP = '2026-03-01T12:00:00Z';
const patient = (n: number, full_name: string) => ({
  id: `00000000-0000-4000-8000-00000000000${n}`,
  full_name,
  cpf: null,
  birthdate: '1990-05-17',
  created_at: STAMP,
  updated_at: STAMP,
});

describe('the notices of saves whose screen has gone', () => {
  it('names each patient not saved, and keeps each until it is closed', async () => {
    const session = new Lifetime();
    const records = recordsWith(null, session);
    const maria = patient(1, 'Maria Clara Lima');
    const out = [deferred<typeof maria>(), deferred<typeof maria>(), deferred<typeof maria>()];
    const dialogs = [session.child(), session.child(), session.child()];
    void records.savePatient(
      dialogs[0]!,
      maria.id,
      { ...maria, full_name: 'Maria C. Lima' },
      () => out[0]!.promise,
    );
    void records.savePatient(
      dialogs[1]!,
      null,
      { ...patient(2, 'Ana Souza'), cpf: null },
      () => out[1]!.promise,
    );
    for (const dialog of dialogs.slice(0, 2)) dialog.end();
    out[0]!.reject(NETWORK_ERROR);
    out[1]!.reject({ code: 'internal_error', message: 'Erro interno.' });
    await settle();

    // A later save that succeeds leaves the notices as they are.
    void records.savePatient(dialogs[2]!, maria.id, maria, () => out[2]!.promise);
    out[2]!.resolve(maria);
    await settle();

    render(SaveNotices, { saves: records.saves });
    const titles = () => records.saves.notices.map((notice) => [notice.title, notice.message]);
    expect(titles()).toEqual([
      ['O cadastro de Maria C. Lima não foi salvo', NETWORK_ERROR.message],
      ['O cadastro de Ana Souza não foi salvo', 'Erro interno.'],
    ]);
    expect(screen.getByText('O cadastro de Ana Souza não foi salvo')).toBeInTheDocument();
    await fireEvent.click(screen.getAllByRole('button', { name: 'Fechar aviso' })[0]!);
    expect(titles()).toEqual([['O cadastro de Ana Souza não foi salvo', 'Erro interno.']]);
  });

  it('keeps one notice per record: a second failure of the same one replaces it', async () => {
    const session = new Lifetime();
    const records = recordsWith(null, session);
    const maria = patient(1, 'Maria Clara Lima');
    for (const message of ['Primeira falha.', 'Segunda falha.']) {
      const dialog = session.child();
      const reply = deferred<typeof maria>();
      void records.savePatient(dialog, maria.id, maria, () => reply.promise);
      dialog.end();
      reply.reject({ code: 'internal_error', message });
      await settle();
    }
    expect(records.saves.notices.map((notice) => notice.message)).toEqual(['Segunda falha.']);
  });
});
