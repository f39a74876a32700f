import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, Rejection, type FakeShell } from '../../../test/fakeShell';
import { NETWORK_ERROR } from '../../../test/profiles';
import { startDictation } from './dictation';

let shell: FakeShell;

beforeEach(() => {
  shell = installFakeShell();
});

afterEach(() => shell.uninstall());

describe('startDictation', () => {
  it.each([
    ['a command error', NETWORK_ERROR],
    ['a text of the bridge', 'Command start_dictation not allowed by ACL'],
  ])('lets its events channel go when the start is refused with %s', async (_kind, failure) => {
    shell.answer('start_dictation', () => new Rejection(failure));
    await expect(startDictation(() => undefined, null)).rejects.toBeDefined();
    expect(shell.registered()).toEqual([]);
  });
});
