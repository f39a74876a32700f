// Route changes that wait for a discard of staged files: the latest request wins, and a
// sign-out or a refused session wins over any of them still waiting.
import { beforeEach, describe, expect, it } from 'vitest';
import { StagedFileView } from '$lib/host/records/files';
import { deferred, type Deferred } from '../../../test/deferred';
import { manualDraft } from '../../../test/manualDraft';
import { stagedExamFiles } from '../../../test/reviewReplies';
import { shellForEachTest, startFlow } from '../../../test/shellPerTest';
import { refuseTheSession } from '../../../test/signedInShell';
import { AppFlow } from './appFlow.svelte';

const shell = shellForEachTest();
let discards: Deferred[];

beforeEach(() => {
  discards = [];
  shell.answer('discard_worksheet_file', () => {
    const reply = deferred();
    discards.push(reply);
    return reply.promise;
  });
  shell.answer('logout', () => null);
});

/** Signed in, on the new report, its review gone back with staged files still held. */
async function handOverWithFiles(): Promise<AppFlow> {
  const flow = await startFlow();
  await expect.poll(() => flow.phase).toBe('authenticated');
  flow.acceptConsent();
  await flow.navigateTo('newReport');
  flow.review.openNewReport(manualDraft());
  flow.review.keepAttachments(StagedFileView.array().parse(stagedExamFiles()));
  await flow.review.goBack();
  return flow;
}

/** Lets every held discard answer and the navigations waiting on them finish. */
async function releaseDiscards(waiting: Promise<unknown>[]): Promise<void> {
  for (const reply of discards) reply.resolve(null);
  await Promise.all(waiting);
}

describe('a navigation waiting for its discard', () => {
  it('loses to a later choice', async () => {
    const flow = await handOverWithFiles();
    const first = flow.navigateTo('patients');
    await expect.poll(() => discards.length).toBe(2);
    const second = flow.navigateTo('reports');
    await second;
    expect(flow.route).toBe('reports');
    await releaseDiscards([first]);
    expect(flow.route).toBe('reports');
  });

  it.each([
    ['a sign-out', (flow: AppFlow) => flow.signOut()],
    ['a refused session', () => refuseTheSession(shell)],
  ])('loses to %s, which goes home', async (_way, end) => {
    const flow = await handOverWithFiles();
    const pending = flow.navigateTo('patients');
    await expect.poll(() => discards.length).toBe(2);
    await end(flow);
    expect([flow.phase, flow.route]).toEqual(['loggedOut', 'home']);
    await releaseDiscards([pending]);
    expect(flow.route).toBe('home');
  });

  it('leaves "Voltar ao histórico" behind a sign-out', async () => {
    const flow = await handOverWithFiles();
    const back = flow.review.backToHistory();
    await expect.poll(() => discards.length).toBe(2);
    await flow.signOut();
    await releaseDiscards([back]);
    expect(flow.route).toBe('home');
  });
});
