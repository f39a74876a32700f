import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { Channel } from './channel';

describe('Channel', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  it('travels as a channel reference in the arguments', () => {
    const channel = new Channel(() => undefined);
    expect(channel.reference).toEqual({ __channel__: channel.id });
    expect(JSON.parse(JSON.stringify({ events: channel }))).toEqual({ events: { __channel__: channel.id } });
  });

  it('delivers out-of-order items by index and releases after the end', () => {
    const seen: unknown[] = [];
    const channel = new Channel((message) => seen.push(message));
    shell.deliver(channel.id, { index: 1, message: 'b' });
    expect(seen).toEqual([]);
    shell.deliver(channel.id, { index: 0, message: 'a' });
    expect(seen).toEqual(['a', 'b']);
    shell.deliver(channel.id, { index: 3, end: true });
    expect(channel.closed).toBe(false);
    expect(shell.registered()).toContain(channel.id);
    shell.deliver(channel.id, { index: 2, message: 'c' });
    expect(seen).toEqual(['a', 'b', 'c']);
    expect(channel.closed).toBe(true);
    expect(shell.registered()).not.toContain(channel.id);
  });

  it('ignores duplicates, stale indexes and malformed items', () => {
    const seen: unknown[] = [];
    const channel = new Channel((message) => seen.push(message));
    shell.deliver(channel.id, { index: 0, message: 'a' });
    shell.deliver(channel.id, { index: 0, message: 'again' });
    shell.deliver(channel.id, { index: 2, message: 'c' });
    shell.deliver(channel.id, { index: 2, message: 'c-duplicate' });
    shell.deliver(channel.id, { index: -1, message: 'x' } as never);
    shell.deliver(channel.id, { index: 1.5, message: 'x' } as never);
    shell.deliver(channel.id, { index: 1, message: 'b' });
    expect(seen).toEqual(['a', 'b', 'c']);
  });

  it('releases at once on an end with nothing outstanding, and hears nothing after', () => {
    const onmessage = vi.fn();
    const channel = new Channel(onmessage);
    shell.deliver(channel.id, { index: 0, end: true });
    expect(channel.closed).toBe(true);
    shell.deliver(channel.id, { index: 0, message: 'late' });
    expect(onmessage).not.toHaveBeenCalled();
  });

  it('keeps order when the handler throws or closes the channel', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const seen: unknown[] = [];
    const channel = new Channel((message) => {
      seen.push(message);
      if (message === 'a') throw new Error('fault');
      if (message === 'b') channel.close();
    });
    shell.deliver(channel.id, { index: 2, message: 'c' });
    shell.deliver(channel.id, { index: 1, message: 'b' });
    shell.deliver(channel.id, { index: 0, message: 'a' });
    expect(seen).toEqual(['a', 'b']);
    expect(shell.registered()).not.toContain(channel.id);
    logged.mockRestore();
  });

  it('cannot be made outside the shell', () => {
    shell.uninstall();
    expect(() => new Channel(() => undefined)).toThrow();
  });
});
