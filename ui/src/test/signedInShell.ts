import { installFakeShell, type FakeShell } from './fakeShell';
import { sampleProfile, sessionView } from './profiles';
import { sampleSchemaReply } from './schemaReply';

// A fake shell whose start signs the sample physician in with a complete profile and the
// compiled-in schema, as most shell and flow tests begin.
export function installSignedInShell(schemaSource: 'network' | 'bundle' = 'network'): FakeShell {
  const shell = installFakeShell();
  shell.answer('bootstrap_session', () => ({ status: 'authenticated', session: sessionView() }));
  shell.answer('get_me', () => sampleProfile());
  shell.answer('get_report_schema', () => sampleSchemaReply(schemaSource));
  return shell;
}
