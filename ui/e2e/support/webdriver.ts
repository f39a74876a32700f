import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import type { Readable } from 'node:stream';

// Just enough of the W3C WebDriver protocol to drive WebKitGTK's MiniBrowser
// under a private Xvfb, for page tests that must run in the desktop's engine.

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => resolve(typeof address === 'object' && address !== null ? address.port : 0));
    });
  });
}

export class WebDriverSession {
  constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  async command(method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown): Promise<unknown> {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = (await response.json()) as { value: unknown };
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  }

  /** Runs `fn(arg)` in the page and waits for its (possibly promised) value. */
  async evaluate<A, R>(fn: (arg: A) => R, arg: A): Promise<Awaited<R>> {
    const script = `const done = arguments[1];
      Promise.resolve().then(() => (${fn.toString()})(arguments[0]))
        .then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`;
    const result = (await this.command('POST', '/execute/async', { script, args: [arg ?? null] })) as {
      value?: Awaited<R>;
      error?: string;
    };
    if (result.error !== undefined) throw new Error(result.error);
    return result.value as Awaited<R>;
  }

  /** A real click on the button whose text or accessible label is `name`. */
  async clickButton(name: string): Promise<void> {
    const literal = JSON.stringify(name).replaceAll("'", '');
    const xpath = `//button[normalize-space(.)=${literal} or @aria-label=${literal}]`;
    const found = (await this.command('POST', '/element', { using: 'xpath', value: xpath })) as Record<
      string,
      string
    >;
    const element = Object.values(found)[0];
    await this.command('POST', `/element/${element}/click`, {});
  }

  /** Key presses in order; a modifier stays down for the keys after it in the same chord. */
  async keys(chords: string[][]): Promise<void> {
    const actions: Array<{ type: string; value: string }> = [];
    for (const chord of chords) {
      for (const key of chord) actions.push({ type: 'keyDown', value: key });
      for (const key of [...chord].reverse()) actions.push({ type: 'keyUp', value: key });
    }
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.command('DELETE', '/actions');
  }
}

/** The X server a browser draws into: what a client needs to connect to it. */
export interface XDisplay {
  display: string;
  xauthority: string;
}

export interface WebKitDriver {
  /** The private Xvfb the browser draws into, as xvfb-run gave it to WebKitWebDriver. */
  readonly x: XDisplay;
  /** WebKitWebDriver drives one browser at a time: end the last session before the next. */
  newSession(): Promise<WebDriverSession>;
  endSessions(): Promise<void>;
  close(): Promise<void>;
}

/** The two lines the command under xvfb-run writes on its fd 3: the display, then its Xauthority. */
async function xDisplayOf(child: ChildProcess): Promise<XDisplay> {
  const pipe = child.stdio[3] as Readable;
  let text = '';
  for await (const chunk of pipe) {
    text += String(chunk);
    if (text.split('\n').length > 2) break;
  }
  pipe.destroy();
  const [display, xauthority] = text.split('\n');
  if (display === undefined || display === '' || xauthority === undefined)
    throw new Error('xvfb-run did not start WebKitWebDriver');
  return { display, xauthority };
}

/**
 * WebKitWebDriver on a free port inside its own Xvfb; MiniBrowser is the browser. `env` is added
 * to the browser's environment (the engine's drawing mode, for the benchmarks).
 */
export async function launchWebKit(env: Record<string, string> = {}): Promise<WebKitDriver> {
  const port = await freePort();
  // xvfb-run picks a free display and makes its cookie; the command it runs is told both in
  // DISPLAY and XAUTHORITY, and hands them back on a pipe before it becomes WebKitWebDriver.
  const tell = 'printf "%s\\n%s\\n" "$DISPLAY" "$XAUTHORITY" >&3; exec 3>&-; exec WebKitWebDriver "$@"';
  const child: ChildProcess = spawn(
    'xvfb-run',
    ['-a', '-s', '-screen 0 1280x900x24', 'sh', '-c', tell, 'sh', `--port=${port}`],
    { detached: true, stdio: ['ignore', 'ignore', 'ignore', 'pipe'], env: { ...process.env, ...env } },
  );
  const x = await xDisplayOf(child);
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 30_000;
  for (;;) {
    try {
      const status = (await (await fetch(`${base}/status`)).json()) as { value?: { ready?: boolean } };
      if (status.value?.ready) break;
    } catch {
      // Not listening yet.
    }
    if (Date.now() > deadline) throw new Error('WebKitWebDriver did not start');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const sessions: WebDriverSession[] = [];
  const endSessions = async () => {
    await Promise.all(
      sessions.splice(0).map((session) => session.command('DELETE', '').catch(() => undefined)),
    );
  };
  return {
    x,
    async newSession() {
      const response = await fetch(`${base}/session`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({
          capabilities: {
            alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } },
          },
        }),
      });
      const reply = (await response.json()) as { value: { sessionId?: string } };
      if (reply.value.sessionId === undefined)
        throw new Error(`WebDriver session: ${JSON.stringify(reply.value)}`);
      const session = new WebDriverSession(base, reply.value.sessionId);
      sessions.push(session);
      await session.command('POST', '/window/rect', { width: 1100, height: 800 });
      return session;
    },
    endSessions,
    async close() {
      await endSessions();
      if (child.pid !== undefined) {
        try {
          process.kill(-child.pid, 'SIGTERM');
        } catch {
          // Already gone.
        }
      }
    },
  };
}
