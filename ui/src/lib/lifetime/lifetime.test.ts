import { describe, expect, it, vi } from 'vitest';
import { deferred } from '../../test/deferred';
import { Latest, Lifetime } from './lifetime';

const settled = async (promise: Promise<unknown>) => {
  let state = 'pending';
  promise.then(
    () => (state = 'resolved'),
    () => (state = 'rejected'),
  );
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
  return state;
};

describe('Lifetime', () => {
  it.each([
    [
      'an answer',
      (reply: ReturnType<typeof deferred>) => reply.resolve('pdf-handle'),
      'resolved',
      ['pdf-handle'],
    ],
    ['a failure', (reply: ReturnType<typeof deferred>) => reply.reject(new Error('x')), 'rejected', []],
  ])(
    'applies %s only while it lasts, and releases what arrives after',
    async (_what, answer, whileAlive, released) => {
      const live = new Lifetime();
      const early = deferred();
      const pending = live.answer(early.promise);
      answer(early);
      expect(await settled(pending)).toBe(whileAlive);

      const late = deferred();
      const release = vi.fn();
      const dropped = live.answer(late.promise, release);
      live.end();
      answer(late);
      expect(await settled(dropped)).toBe('pending');
      expect(release.mock.calls.map(([value]) => value)).toEqual(released);
    },
  );

  it('ends what lives inside it, runs its releases once and starts children already ended', () => {
    const session = new Lifetime();
    const screen = session.child();
    const operation = screen.child();
    const released = vi.fn();
    operation.onEnd(released);
    session.end();
    session.end();
    expect([screen.alive, operation.alive]).toEqual([false, false]);
    expect(released).toHaveBeenCalledOnce();
    expect(session.child().alive).toBe(false);
  });

  it('lets a waiting caller of run go on once the lifetime ends', async () => {
    const live = new Lifetime();
    const reply = deferred();
    const running = live.run(async () => {
      await live.answer(reply.promise);
    });
    live.end();
    expect(await settled(running)).toBe('resolved');
  });
});

describe('Latest', () => {
  it('lets only the newest request apply its answer, and says while it waits', async () => {
    const requests = new Latest(new Lifetime());
    const first = deferred();
    const second = deferred();
    const older = requests.begin().answer(first.promise);
    const newer = requests.begin().answer(second.promise);
    expect(requests.waiting).toBe(true);
    first.resolve('old');
    second.resolve('new');
    expect([await settled(older), await settled(newer)]).toEqual(['pending', 'resolved']);
    expect(requests.waiting).toBe(false);
  });
});
