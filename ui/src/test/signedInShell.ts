import { invokeCommand } from '$lib/host/invoke';
import { installFakeShell, Rejection, type FakeShell } from './fakeShell';
import { sampleProfile, sessionView, UNAUTHORIZED_ERROR } from './profiles';
import { sampleSchemaReply } from './schemaReply';

/** Answers the start as for the sample physician signed in, with the profile and the fixture schema. */
export function answerSignedIn(
  shell: FakeShell,
  profile: () => unknown = sampleProfile,
  schemaSource: 'network' | 'bundle' = 'network',
): void {
  shell.answer('bootstrap_session', () => ({ status: 'authenticated', session: sessionView() }));
  shell.answer('get_me', () => profile());
  shell.answer('get_report_schema', () => sampleSchemaReply(schemaSource));
  shell.answer('watch_session_notices', () => null);
}

// A fake shell whose start signs the sample physician in with a complete profile and the
// compiled-in schema, as most shell and flow tests begin.
export function installSignedInShell(schemaSource: 'network' | 'bundle' = 'network'): FakeShell {
  const shell = installFakeShell();
  answerSignedIn(shell, sampleProfile, schemaSource);
  return shell;
}

/** A call refused for the session, as the host answers once the session is no longer valid. */
export async function refuseTheSession(shell: FakeShell): Promise<void> {
  shell.answer('get_me', () => new Rejection(UNAUTHORIZED_ERROR));
  await invokeCommand('get_me').catch(() => undefined);
  shell.answer('get_me', () => sampleProfile());
}
