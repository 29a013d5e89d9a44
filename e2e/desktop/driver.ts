// A small WebDriver client for the real desktop host: starts WebKitWebDriver on a free
// port, which starts build/host/corvel-crm --automation with its own config and data
// folders, and offers what the desktop tests need. Reusable by later desktop tests (they
// may also start the local service) and by the benchmarks.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const root = resolve(__dirname, '../..');
export const hostBinary = join(root, process.env.CORVEL_HOST_BINARY ?? 'build/host/corvel-crm');
export const identifier = 'com.nortessa.corvelcrm';
export const startPage = 'corvel://localhost/index.html';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** Per-host folders: the host honours XDG_CONFIG_HOME / XDG_DATA_HOME / XDG_CACHE_HOME. */
export interface HostFolders {
  root: string;
  config: string;
  data: string;
  cache: string;
  /** Where the opener writes the URLs it was asked to open (CORVEL_OPENER_LOG). */
  openerLog: string;
  /** The host's own config folder, where cache.db lives. */
  appConfig: string;
  appData: string;
}

export function makeFolders(): HostFolders {
  const dir = mkdtempSync(join(tmpdir(), 'corvel-desktop-'));
  return {
    root: dir,
    config: join(dir, 'config'),
    data: join(dir, 'data'),
    cache: join(dir, 'cache'),
    openerLog: join(dir, 'opener.log'),
    appConfig: join(dir, 'config', identifier),
    appData: join(dir, 'data', identifier),
  };
}

export interface StartOptions {
  /** Reuse the folders of an earlier host ("close and restart"). */
  folders?: HostFolders;
  /** Extra environment for the host. */
  env?: Record<string, string>;
}

export type Outcome<T> = { ok: true; value: T } | { ok: false; error: string };

async function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() =>
        typeof address === 'object' && address ? ok(address.port) : fail(new Error('no port')),
      );
    });
  });
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

export class WebDriverError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(`${code}: ${message}`);
    this.name = 'WebDriverError';
  }
}

export class DesktopHost {
  private constructor(
    readonly folders: HostFolders,
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly sessionId: string,
    private readonly options: StartOptions,
    private readonly log: () => string,
  ) {}

  /** Starts WebKitWebDriver and, through a new session, the host; waits for the page. */
  static async start(options: StartOptions = {}): Promise<DesktopHost> {
    const folders = options.folders ?? makeFolders();
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: {
        ...process.env,
        XDG_CONFIG_HOME: folders.config,
        XDG_DATA_HOME: folders.data,
        XDG_CACHE_HOME: folders.cache,
        CORVEL_OPENER_LOG: folders.openerLog,
        // Software GL under Xvfb: no shader cache that lingering GPU helpers keep writing.
        MESA_SHADER_CACHE_DISABLE: 'true',
        ...options.env,
      },
    });
    let output = '';
    driver.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
    driver.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
    const base = `http://127.0.0.1:${port}`;
    await waitForDriver(base, driver, () => output);
    const created = await request(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: hostBinary, args: ['--automation'] },
        },
      },
    }).catch((error: unknown) => {
      driver.kill('SIGTERM');
      throw new Error(`the host did not start: ${String(error)}\n${output}`);
    });
    const sessionId = (created as { sessionId: string }).sessionId;
    const host = new DesktopHost(folders, driver, base, sessionId, options, () => output);
    await host.setTimeouts({ script: 30_000, pageLoad: 30_000, implicit: 0 });
    await host.waitForPage();
    return host;
  }

  /** Output of WebKitWebDriver and of the host so far (for failure messages). */
  output(): string {
    return this.log();
  }

  private call<T>(method: string, path: string, body?: unknown): Promise<T> {
    return request(this.base, method, `/session/${this.sessionId}${path}`, body) as Promise<T>;
  }

  setTimeouts(timeouts: {
    script?: number;
    pageLoad?: number;
    implicit?: number;
  }): Promise<unknown> {
    return this.call('POST', '/timeouts', timeouts);
  }

  /** Runs a script in the page (the same world as the page's own scripts). */
  execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.call<T>('POST', '/execute/sync', { script, args });
  }

  /** Runs an asynchronous script; it finishes by calling its last argument. */
  executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.call<T>('POST', '/execute/async', { script, args });
  }

  /** Calls a host command through the page's bridge and reports how it ended. */
  invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<Outcome<T>> {
    return this.executeAsync<Outcome<T>>(
      `const [command, args, done] = arguments;
       window.__CORVEL__.invoke(command, args).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: String(error && error.message) }));`,
      command,
      args,
    );
  }

  navigate(url: string): Promise<unknown> {
    return this.call('POST', '/url', { url });
  }

  url(): Promise<string> {
    return this.call<string>('GET', '/url');
  }

  title(): Promise<string> {
    return this.call<string>('GET', '/title');
  }

  async findElement(css: string): Promise<string> {
    const found = await this.call<Record<string, string>>('POST', '/element', {
      using: 'css selector',
      value: css,
    });
    const id = found[ELEMENT];
    if (!id) throw new Error(`no element for ${css}`);
    return id;
  }

  click(elementId: string): Promise<unknown> {
    return this.call('POST', `/element/${elementId}/click`, {});
  }

  /** Types text into an element as key presses, as a person at the keyboard does. */
  sendKeys(elementId: string, text: string): Promise<unknown> {
    return this.call('POST', `/element/${elementId}/value`, { text });
  }

  windowRect(): Promise<{ x: number; y: number; width: number; height: number }> {
    return this.call('GET', '/window/rect');
  }

  /** Waits until the page has loaded and the UI has mounted into #root. */
  async waitForPage(timeoutMs = 20_000): Promise<void> {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const ready = await this.execute<boolean>(
        `return document.readyState === 'complete' && !!document.getElementById('root')?.childElementCount;`,
      ).catch(() => false);
      if (ready) return;
      if (Date.now() > until) throw new Error(`the page did not load\n${this.output()}`);
      await sleep(100);
    }
  }

  /**
   * Closes the window as the user would (the host exits by itself, flushing its profile),
   * ends the session and the driver. The folders stay.
   */
  async stop(): Promise<void> {
    await this.call('DELETE', '/window').catch(() => undefined);
    await request(this.base, 'DELETE', `/session/${this.sessionId}`).catch(() => undefined);
    await new Promise<void>((done) => {
      if (this.driver.exitCode !== null) return done();
      const timer = setTimeout(() => this.driver.kill('SIGKILL'), 5_000);
      this.driver.once('exit', () => {
        clearTimeout(timer);
        done();
      });
      this.driver.kill('SIGTERM');
    });
  }

  /** Closes the host and starts it again with the same folders. */
  async restart(): Promise<DesktopHost> {
    await this.stop();
    return DesktopHost.start({ ...this.options, folders: this.folders });
  }

  /** Stops the host and removes its folders. */
  async dispose(): Promise<void> {
    await this.stop();
    // WebKit's helper processes may still be writing caches as they exit; a leftover temp
    // folder is not a test failure.
    try {
      rmSync(this.folders.root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (error) {
      console.warn(`could not remove ${this.folders.root}: ${String(error)}`);
    }
  }
}

async function waitForDriver(
  base: string,
  driver: ChildProcess,
  output: () => string,
): Promise<void> {
  const until = Date.now() + 15_000;
  for (;;) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited:\n${output()}`);
    const ready = await fetch(`${base}/status`)
      .then((r) => r.json() as Promise<{ value?: { ready?: boolean } }>)
      .then((body) => body.value?.ready === true)
      .catch(() => false);
    if (ready) return;
    if (Date.now() > until) throw new Error(`WebKitWebDriver did not start:\n${output()}`);
    await sleep(100);
  }
}

async function request(
  base: string,
  method: string,
  path: string,
  body?: unknown,
): Promise<unknown> {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = (await response.json().catch(() => ({}))) as { value?: unknown };
  // WebDriver reports its errors with an error status; a script's own value may well
  // have an `error` field.
  if (!response.ok) {
    const value = (payload.value ?? {}) as { error?: string; message?: string };
    throw new WebDriverError(
      response.status,
      value.error ?? 'error',
      value.message ?? response.statusText,
    );
  }
  return payload.value;
}
