// The real local CRM service for the end-to-end suites: the browser tests give each file its
// own on an OS-chosen port with the browser build of the UI; the desktop tests start it where
// the host's build looks for it. Each run gets a fresh database unless it names one.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = fileURLToPath(new URL('../..', import.meta.url));
export const serviceBinary = join(root, 'build/service/corvel-crm-service');
/** The browser build of the UI; CORVEL_WEB_BUILD names another (a worktree sharing build/). */
export const webBuild = process.env.CORVEL_WEB_BUILD ?? join(root, 'build/web');
/** Where the desktop build of the UI reaches the service (compiled into it). */
export const desktopServiceUrl = new URL(process.env.CRM_API_BASE_URL ?? 'http://127.0.0.1:8080');

export interface ServiceOptions {
  /** Address to listen on; the default is loopback. */
  bind?: string;
  /** Port to listen on; 0 (the default) lets the system choose. */
  port?: number;
  /** A database file to open (kept afterwards); without one, a fresh file that goes at stop. */
  database?: string;
  /** Seed the demo organization (the default). */
  seed?: boolean;
  /** Serve the browser build of the UI at `/`, on the service's own origin. */
  serveUi?: boolean;
  /** Extra environment, such as CORVEL_ACCESS_TOKEN_TTL_SECONDS. */
  env?: Record<string, string>;
  /** Extra command-line arguments. */
  args?: string[];
}

export interface RunningService {
  /** `http://host:port` as the service reports it. */
  baseURL: string;
  database: string;
  /** Ends the service (and removes the database it was not given). */
  stop(): Promise<void>;
}

/** Starts the service and resolves once it says which address it listens on. */
export async function startService(options: ServiceOptions = {}): Promise<RunningService> {
  const { bind = '127.0.0.1', port = 0, seed = true, serveUi = false } = options;
  const dir = options.database ? undefined : mkdtempSync(join(tmpdir(), 'corvel-service-'));
  const database = options.database ?? join(dir as string, 'crm.db');
  const args = ['--bind', bind, '--port', String(port), '--db', database];
  if (seed) args.push('--seed', 'demo');
  if (serveUi) args.push('--ui', webBuild);
  args.push(...(options.args ?? []));

  const child = spawn(serviceBinary, args, {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ...options.env },
  });
  const removeDir = () => {
    if (dir) rmSync(dir, { recursive: true, force: true });
  };
  const baseURL = await new Promise<string>((ok, fail) => {
    let seen = '';
    const timer = setTimeout(() => fail(new Error(`the service did not start:\n${seen}`)), 30_000);
    child.stdout?.on('data', (chunk: Buffer) => {
      seen += chunk.toString();
      const match = /listening on (http:\/\/[\w.:[\]-]+:\d+)/.exec(seen);
      if (match?.[1]) {
        clearTimeout(timer);
        ok(match[1]);
      }
    });
    child.stderr?.on('data', (chunk: Buffer) => (seen += chunk.toString()));
    child.once('exit', (code) => {
      clearTimeout(timer);
      removeDir();
      const taken = port === 0 ? '' : ` (is ${bind}:${port} already taken by another service?)`;
      fail(new Error(`the service exited with ${code}${taken}:\n${seen}`));
    });
  });
  return {
    baseURL,
    database,
    stop: () =>
      new Promise<void>((done) => {
        const finish = () => {
          removeDir();
          done();
        };
        if (child.exitCode !== null || child.signalCode !== null) return finish();
        child.once('exit', finish);
        child.kill('SIGTERM');
      }),
  };
}
