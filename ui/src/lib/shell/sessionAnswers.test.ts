// Answers of screens that arrive after the session that asked for them has ended.
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { beforeEach, describe, expect, it } from 'vitest';
import { AppFlow } from '$lib/shell/flow/appFlow.svelte';
import { deferred } from '../../test/deferred';
import { sessionView } from '../../test/profiles';
import { shellForEachTest, startFlow } from '../../test/shellPerTest';
import { refuseTheSession } from '../../test/signedInShell';
import ShellWhenSignedIn from '../../test/ShellWhenSignedIn.svelte';

const LONG = { timeout: 60_000 };

const shell = shellForEachTest();

beforeEach(() => {
  shell.answer('logout', () => null);
});

async function signedIn(): Promise<AppFlow> {
  const flow = await startFlow();
  await expect.poll(() => flow.phase, LONG).toBe('authenticated');
  flow.acceptConsent();
  render(ShellWhenSignedIn, { flow });
  return flow;
}

/** The session is refused, and the physician signs in again. */
async function refusedAndBack(flow: AppFlow): Promise<void> {
  await refuseTheSession(shell);
  expect(flow.phase).toBe('loggedOut');
  flow.completeSignIn(sessionView());
  await expect.poll(() => flow.phase, LONG).toBe('authenticated');
  flow.acceptConsent();
}

describe('an answer of an earlier session', () => {
  it('of the account deletion signs nobody out', async () => {
    const deletion = deferred();
    shell.answer('delete_account', () => deletion.promise);
    const flow = await signedIn();
    await flow.navigateTo('settings');
    await fireEvent.click(await screen.findByRole('button', { name: 'Excluir minha conta' }, LONG));
    await fireEvent.click(
      within(await screen.findByRole('dialog')).getByRole('button', { name: 'Excluir conta' }),
    );
    expect(shell.calls.some((call) => call.command === 'delete_account')).toBe(true);

    await refusedAndBack(flow);
    deletion.resolve(null);
    await deletion.promise;
    await expect
      .poll(() => screen.queryByRole('complementary', { name: 'Menu do Quillora' }), LONG)
      .not.toBeNull();
    expect(flow.phase).toBe('authenticated');
    expect(shell.calls.filter((call) => call.command === 'logout')).toHaveLength(0);
  });
});
