import { describe, expect, it } from 'vitest';
import { RecordClock, type Write } from './clock';

// A request goes out (`read`, `write`), a write ends (`done`), or an answer comes and is
// either taken for a record or not.
type Step =
  ['read', string] | ['write', string, string[]] | ['done', string] | ['answer', string, string, boolean];

function play(steps: Step[]): void {
  const clock = new RecordClock();
  const reads = new Map<string, number>();
  const writes = new Map<string, Write>();
  steps.forEach((step, index) => {
    if (step[0] === 'read') reads.set(step[1], clock.read());
    else if (step[0] === 'write') writes.set(step[1], clock.write(step[2]));
    else if (step[0] === 'done') writes.get(step[1])!.done();
    else {
      const [, name, key, taken] = step;
      const write = writes.get(name);
      const got = write ? clock.takeWrite(key, write.ticket) : clock.takeRead(key, reads.get(name)!);
      expect(got, `step ${index}: ${name} for ${key}`).toBe(taken);
    }
  });
}

describe('the records clock', () => {
  it.each<[string, Step[]]>([
    [
      'a read sent before a write and answered after it is refused for that record only',
      [
        ['read', 'me'],
        ['write', 'save', ['clinics']],
        ['answer', 'save', 'clinics', true],
        ['done', 'save'],
        ['answer', 'me', 'clinics', false],
        ['answer', 'me', 'account', true],
      ],
    ],
    [
      'a read answered while a write of its record is out is refused',
      [
        ['read', 'me'],
        ['write', 'save', ['clinics']],
        ['answer', 'me', 'clinics', false],
        ['answer', 'save', 'clinics', true],
      ],
    ],
    [
      'a read sent while a write was out is refused even once the write has ended',
      [
        ['write', 'save', ['physician']],
        ['read', 'me'],
        ['answer', 'save', 'physician', true],
        ['done', 'save'],
        ['answer', 'me', 'physician', false],
      ],
    ],
    [
      'a write that failed still keeps the reads sent before its end away',
      [
        ['read', 'me'],
        ['write', 'save', ['physician']],
        ['done', 'save'],
        ['answer', 'me', 'physician', false],
        ['read', 'again'],
        ['answer', 'again', 'physician', true],
      ],
    ],
    [
      'a read sent after every write ended is taken',
      [
        ['write', 'save', ['clinics']],
        ['answer', 'save', 'clinics', true],
        ['done', 'save'],
        ['read', 'me'],
        ['answer', 'me', 'clinics', true],
      ],
    ],
    [
      'of two overlapping writes, the newer one’s answer stays',
      [
        ['write', 'first', ['preferences']],
        ['write', 'second', ['preferences']],
        ['answer', 'second', 'preferences', true],
        ['done', 'second'],
        ['answer', 'first', 'preferences', false],
        ['done', 'first'],
      ],
    ],
    [
      'of two overlapping writes answered in order, both apply',
      [
        ['write', 'first', ['preferences']],
        ['write', 'second', ['preferences']],
        ['answer', 'first', 'preferences', true],
        ['done', 'first'],
        ['answer', 'second', 'preferences', true],
      ],
    ],
    [
      'of two reads, an older answer never replaces a newer one',
      [
        ['read', 'older'],
        ['read', 'newer'],
        ['answer', 'newer', 'account', true],
        ['answer', 'older', 'account', false],
      ],
    ],
    [
      'a record the write names only by its answer (a creation) is taken by it',
      [
        ['read', 'search'],
        ['write', 'create', []],
        ['answer', 'create', 'patient:1', true],
        ['done', 'create'],
        ['answer', 'search', 'patient:1', false],
        ['answer', 'search', 'patient:2', true],
      ],
    ],
  ])('%s', (_case, steps) => play(steps));

  it('counts overlapping writes of a record until the last has ended', () => {
    const clock = new RecordClock();
    const first = clock.write(['clinics']);
    const second = clock.write(['clinics']);
    first.done();
    first.done();
    expect(clock.writing('clinics')).toBe(true);
    second.done();
    expect(clock.writing('clinics')).toBe(false);
  });
});
