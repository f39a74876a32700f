import { describe, expect, it } from 'vitest';
import { deferred, type Deferred } from '../../test/deferred';
import { GENERIC_FAILURE_MESSAGE } from './errors';
import { HostWork } from './hostWork.svelte';

const NOT_FOUND = { code: 'clinic_not_found', message: 'Clínica não encontrada.' };

describe('HostWork', () => {
  it.each([
    ['a success', (answer: Deferred) => answer.resolve(1), null],
    ['a command error', (answer: Deferred) => answer.reject(NOT_FOUND), NOT_FOUND.message],
    ['any other failure', (answer: Deferred) => answer.reject(new Error('x')), GENERIC_FAILURE_MESSAGE],
  ])('is busy with a kind while it runs and ends it with %s', async (_outcome, settle, error) => {
    const work = new HostWork<'list' | 'save'>();
    const answer = deferred();
    const ran = work.run('save', () => answer.promise);
    expect([work.busy, work.running('save'), work.running('list'), work.error]).toEqual([
      true,
      true,
      false,
      null,
    ]);
    settle(answer);
    expect(await ran).toBe(error === null);
    expect([work.busy, work.error]).toEqual([false, error]);
  });

  it('clears the failure shown as a run starts, and on demand', async () => {
    const work = new HostWork();
    await work.run('work', () => Promise.reject(NOT_FOUND));
    const answer = deferred();
    const ran = work.run('work', () => answer.promise);
    expect(work.error).toBeNull();
    answer.reject(NOT_FOUND);
    await ran;
    expect(work.error).toBe(NOT_FOUND.message);
    work.clear();
    expect(work.error).toBeNull();
  });

  it('lets a newer run of a kind take it over, other kinds running on', async () => {
    const work = new HostWork<'search' | 'open'>();
    const first = deferred();
    const second = deferred();
    const open = deferred();
    const overtaken = work.run('search', () => first.promise);
    const newest = work.run('search', () => second.promise);
    const opening = work.run('open', () => open.promise);
    first.reject(NOT_FOUND);
    await overtaken;
    expect([work.running('search'), work.error]).toEqual([true, null]);
    second.resolve(undefined);
    await newest;
    expect([work.running('search'), work.running('open')]).toEqual([false, true]);
    open.resolve(undefined);
    await opening;
    expect(work.busy).toBe(false);
  });

  it('forgets, on reset, the runs started before it', async () => {
    const work = new HostWork();
    const stale = deferred();
    const ran = work.run('work', () => stale.promise);
    work.reset();
    expect(work.busy).toBe(false);
    const current = deferred();
    void work.run('work', () => current.promise);
    stale.reject(NOT_FOUND);
    await ran;
    expect([work.busy, work.error]).toEqual([true, null]);
  });
});
