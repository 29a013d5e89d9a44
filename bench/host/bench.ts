// Host benchmarks (make bench): cold start to first paint and peak memory of the host with
// its WebKit processes, beside a bare WebKitGTK launcher showing the same dist/ from disk;
// and the round trip of plugin:sql|select through the bridge.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DesktopHost, hostBinary, root } from '../../e2e/desktop/driver';

const runs = Number(process.env.BENCH_RUNS ?? 5);
const settleMs = 1_000; // keep sampling after first paint: the page is still settling
const sampleMs = 25;
const bareLauncher = join(root, 'build/bench/host/bare-launcher');

interface StartSample {
  startupMs: number;
  peakPssMiB: number;
  processes: number;
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

function parentOf(pid: number): number {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name may hold spaces; the fields after its closing parenthesis do not.
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return -1;
  }
}

function processTree(rootPid: number): number[] {
  const parents = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (/^\d+$/.test(entry)) parents.set(Number(entry), parentOf(Number(entry)));
  }
  const tree = new Set([rootPid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!tree.has(pid) && tree.has(parent)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  return [...tree];
}

/** Proportional set size, so that libraries shared between the processes count once. */
function pssKiB(pid: number): number {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

async function coldStart(binary: string, args: string[]): Promise<StartSample> {
  const home = mkdtempSync(join(tmpdir(), 'corvel-bench-'));
  const started = performance.timeOrigin + performance.now();
  const child = spawn(binary, args, {
    stdio: ['ignore', 'pipe', 'ignore'],
    env: {
      ...process.env,
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      CORVEL_TRACE_STARTUP: '1',
      // The web process's GPU shader cache outlives the host by a moment; neither run keeps one.
      MESA_SHADER_CACHE_DISABLE: 'true',
    },
  });
  let peak = 0;
  let processes = 0;
  const sampler = setInterval(() => {
    const tree = processTree(child.pid ?? -1);
    processes = Math.max(processes, tree.length);
    peak = Math.max(
      peak,
      tree.reduce((sum, pid) => sum + pssKiB(pid), 0),
    );
  }, sampleMs);
  try {
    const painted = await new Promise<number>((ok, fail) => {
      let seen = '';
      const timer = setTimeout(() => fail(new Error(`${binary} did not paint:\n${seen}`)), 20_000);
      child.stdout?.on('data', (chunk: Buffer) => {
        seen += chunk.toString();
        const match = /first-paint (\d+)/.exec(seen);
        if (match?.[1]) {
          clearTimeout(timer);
          ok(Number(match[1]));
        }
      });
      child.once('exit', (code) => fail(new Error(`${binary} exited with ${code}`)));
    });
    await sleep(settleMs);
    return { startupMs: painted - started, peakPssMiB: peak / 1024, processes };
  } finally {
    clearInterval(sampler);
    await new Promise<void>((done) => {
      if (child.exitCode !== null) return done();
      child.once('exit', () => done());
      child.kill('SIGTERM');
    });
    // Child processes may still be closing files in it.
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
}

function table(title: string, header: string[], rows: (string | number)[][]): void {
  const cells = [header, ...rows.map((r) => r.map((c) => (typeof c === 'number' ? c.toFixed(2) : c)))];
  const widths = header.map((_, i) => Math.max(...cells.map((r) => String(r[i]).length)));
  const line = (r: (string | number)[]) =>
    r.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]!) : String(c).padStart(widths[i]!))).join('  ');
  console.log(`\n${title}`);
  console.log(line(cells[0]!));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const r of cells.slice(1)) console.log(line(r));
}

async function startupBench(): Promise<void> {
  const host: StartSample[] = [];
  const bare: StartSample[] = [];
  // One warm-up of each so that both find the libraries in the page cache alike; the runs
  // are "cold" for the process and its profile (fresh folders), not for the disk.
  await coldStart(hostBinary, []);
  await coldStart(bareLauncher, [join(root, 'dist')]);
  for (let i = 0; i < runs; i++) {
    host.push(await coldStart(hostBinary, []));
    bare.push(await coldStart(bareLauncher, [join(root, 'dist')]));
  }
  const row = (name: string, s: StartSample[]) => [
    name,
    median(s.map((x) => x.startupMs)),
    Math.max(...s.map((x) => x.startupMs)),
    median(s.map((x) => x.peakPssMiB)),
    String(Math.max(...s.map((x) => x.processes))),
  ];
  const hostStart = median(host.map((x) => x.startupMs));
  const bareStart = median(bare.map((x) => x.startupMs));
  const hostMem = median(host.map((x) => x.peakPssMiB));
  const bareMem = median(bare.map((x) => x.peakPssMiB));
  table(
    `Cold start to first paint, ${runs} runs each (medians; memory = peak PSS of the process tree)`,
    ['launcher', 'start ms', 'worst ms', 'peak MiB', 'processes'],
    [
      row('corvel-crm (embedded, Brotli)', host),
      row('bare WebKitGTK (dist/ on disk)', bare),
      ['ratio host / bare', hostStart / bareStart, '', hostMem / bareMem, ''],
    ],
  );
}

async function bridgeBench(): Promise<void> {
  const host = await DesktopHost.start();
  try {
    const rounds = 200;
    const result = await host.executeAsync<Record<string, number[]>>(
      `const [rounds, done] = arguments;
       const { invoke } = window.__CORVEL__;
       (async () => {
         const db = await invoke('plugin:sql|load', { db: 'sqlite:cache.db' });
         const upsert = 'INSERT INTO cache_entries (entity_type, cache_key, payload_json, cached_at) VALUES (?, ?, ?, ?) ' +
           'ON CONFLICT(entity_type, cache_key) DO UPDATE SET payload_json = excluded.payload_json, cached_at = excluded.cached_at';
         const item = (i) => ({ id: 'c' + i, full_name: 'Customer ' + i, phone: '+2547000' + String(i).padStart(5, '0'), tags: ['vip'] });
         const small = JSON.stringify(Array.from({ length: 10 }, (_, i) => item(i)));
         const large = JSON.stringify(Array.from({ length: 2000 }, (_, i) => item(i)));
         await invoke('plugin:sql|execute', { db, query: upsert, values: ['customers', 'default', small, Date.now()] });
         await invoke('plugin:sql|execute', { db, query: upsert, values: ['orders', 'default', large, Date.now()] });
         const read = 'SELECT payload_json FROM cache_entries WHERE entity_type = ? AND cache_key = ?';
         // The page's clock is coarse (about 1 ms), so each figure is also taken over the
         // whole series: the mean is the total divided by the number of calls.
         const time = async (call) => {
           const out = [];
           const first = performance.now();
           for (let i = 0; i < rounds; i++) {
             const t = performance.now();
             await call();
             out.push(performance.now() - t);
           }
           out.unshift((performance.now() - first) / rounds);
           return out;
         };
         return {
           version: await time(() => invoke('plugin:app|version')),
           small: await time(() => invoke('plugin:sql|select', { db, query: read, values: ['customers', 'default'] })),
           large: await time(() => invoke('plugin:sql|select', { db, query: read, values: ['orders', 'default'] })),
           write: await time(() => invoke('plugin:sql|execute', { db, query: upsert, values: ['customers', 'default', small, Date.now()] })),
           sizes: [small.length, large.length],
         };
       })().then(done, (e) => done({ error: String(e) }));`,
      rounds,
    );
    if ('error' in result) throw new Error(String(result.error));
    const [small, large] = result.sizes as [number, number];
    const row = (name: string, [mean, ...v]: number[]) => [
      name,
      mean!,
      median(v),
      percentile(v, 95),
      Math.max(...v),
    ];
    table(
      `Bridge round trips from the page, ${rounds} calls each (ms; the page clock ticks in whole ms)`,
      ['call', 'mean', 'median', 'p95', 'worst'],
      [
        row('plugin:app|version (bridge alone)', result.version!),
        row(`plugin:sql|select, one row of ${(small / 1024).toFixed(1)} KiB`, result.small!),
        row(`plugin:sql|select, one row of ${(large / 1024).toFixed(0)} KiB`, result.large!),
        row('plugin:sql|execute, upsert of the small row', result.write!),
      ],
    );
  } finally {
    await host.dispose();
  }
}

await startupBench();
await bridgeBench();
