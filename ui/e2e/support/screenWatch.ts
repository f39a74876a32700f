import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { firstShown, settledAfter, type ScreenChange } from './onScreen';
import type { XDisplay } from './webdriver';

// The watcher of what changes on an X server's screen (host/bench/screen_damage.cpp), built with
// the benchmarks: scripts/bench.sh names its build's; a run by hand takes Release's, else Debug's.
const BUILT = ['build-release', 'build'].map((dir) =>
  fileURLToPath(new URL(`../../../${dir}/host/bench/quillora-screen-damage`, import.meta.url)),
);
/** How long the screen shows nothing but the scroll bar and the caret before a key counts as shown in full. */
const QUIET_MS = 150;
/** How long after a key its first change may come before the key counts as never shown. */
const GIVE_UP_MS = 3_000;

/** The watcher's path, or why there is none. */
function watcherProgram(): { path: string } | { missing: string } {
  const named = process.env.QUILLORA_SCREEN_DAMAGE;
  for (const path of named ? [named] : BUILT) {
    try {
      accessSync(path, constants.X_OK);
      return { path };
    } catch {
      // Not built there.
    }
  }
  return {
    missing: named
      ? `QUILLORA_SCREEN_DAMAGE names no program: ${named}`
      : 'quillora-screen-damage is not built (the benchmarks of build-release/ or build/)',
  };
}

export interface ScreenWatch {
  readonly width: number;
  /** Every change since the watch began, in the order of their times. */
  readonly changes: readonly ScreenChange[];
  /**
   * Waits until the key sent at `sent` (process.hrtime.bigint()) has shown and its frames are
   * over, and gives the time of its first; null when nothing but the scroll bar and the caret
   * changed within GIVE_UP_MS.
   */
  shown(sent: bigint): Promise<bigint | null>;
  stop(): Promise<void>;
}

const MS = 1_000_000n;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Watches what changes on the X server `x` for at most `seconds`, or says why it cannot (no
 * watcher built, no DAMAGE or MIT-SHM extension, no display). Resolves once the watcher is ready.
 */
export async function watchScreen(x: XDisplay, seconds: number): Promise<ScreenWatch | string> {
  const found = watcherProgram();
  if ('missing' in found) return found.missing;
  const program = found.path;
  const child = spawn(program, [String(Math.ceil(seconds))], {
    // It watches while its standard input is open: closing it, or this process ending, stops it.
    stdio: ['pipe', 'pipe', 'pipe'],
    env: { ...process.env, DISPLAY: x.display, XAUTHORITY: x.xauthority },
  });
  const changes: ScreenChange[] = [];
  let width = 0;
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += String(chunk)));
  let watching = true;
  const ended = new Promise<void>((resolve) =>
    child.once('close', () => {
      watching = false;
      resolve();
    }),
  );
  const ready = new Promise<boolean>((resolve) => {
    let pending = '';
    child.stdout.on('data', (chunk) => {
      const lines = (pending + String(chunk)).split('\n');
      pending = lines.pop()!;
      for (const line of lines) {
        const fields = line.split(' ');
        if (fields[0] === 'ready') {
          width = Number(fields[1]);
          resolve(true);
        } else {
          const [at, left, top, wide, high] = fields;
          changes.push({
            at: BigInt(at!),
            x: Number(left),
            y: Number(top),
            width: Number(wide),
            height: Number(high),
          });
        }
      }
    });
    void ended.then(() => resolve(false));
    child.once('error', () => resolve(false));
  });
  if (!(await ready)) return errors.trim() || `${program} did not start`;
  return {
    width,
    changes,
    async shown(sent) {
      const giveUp = sent + BigInt(GIVE_UP_MS) * MS;
      for (;;) {
        const now = process.hrtime.bigint();
        if (!watching || now > giveUp || settledAfter(changes, sent, now, BigInt(QUIET_MS) * MS, width))
          return firstShown(changes, sent, width);
        await sleep(5);
      }
    },
    async stop() {
      child.stdin.end();
      await Promise.race([ended, sleep(2_000)]);
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    },
  };
}
