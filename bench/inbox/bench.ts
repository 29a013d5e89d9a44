// Inbox benchmarks (make bench), in Debian's Chromium and in the desktop host, on a database of
// 10,000 conversations of which the two newest hold 5,000 messages each:
//   open     from another thread, the time until a frame shows the long thread's newest message
//   top      scrolling that thread to its very first message, older pages read on the way:
//            frame lengths (requestAnimationFrame deltas) and long tasks where the engine has them
//   switch   back and forth between the two long threads, both already read once
//   list     entering the inbox (10,000 conversations) until its cards show, then scrolling it
//            to its very last card, further pages read on the way
// Each figure is taken inside the page, from the moment the address changes to the start of the
// frame after the one in which the content was first there (so it has been painted).
//
//   vite-node bench/inbox/bench.ts -- DB GENERATOR_OUTPUT
import { readFileSync } from 'node:fs';
import { chromium, type Page } from 'playwright-core';
import { conversations } from '../../e2e/support/conversations';
import { demo } from '../../e2e/support/demo';
import { desktopServiceUrl, startService } from '../../e2e/support/service';
import { issueToken } from '../../e2e/support/tokens';
import { DesktopHost } from '../../e2e/desktop/driver';
import { signIn as signInDesktop, until } from '../../e2e/desktop/workspace';
import { median, table } from '../support/figures';
import { chromiumLaunch } from '../../e2e/support/chromium';

const [database, generated] = process.argv.slice(2).filter((arg) => arg !== '--');
if (!database || !generated) throw new Error('usage: bench.ts -- DB GENERATOR_OUTPUT');
const runs = Number(process.env.BENCH_RUNS ?? 5);
const switches = Number(process.env.BENCH_SWITCHES ?? 10);
// BENCH_SCROLLS=0 leaves out both scrolls (minutes each in the desktop host) when only the opens,
// switches and list entries are wanted.
const scrolls = process.env.BENCH_SCROLLS !== '0';

interface Thread {
  id: string;
  newest: string;
}
const threads: Thread[] = [
  ...readFileSync(generated, 'utf8').matchAll(/^thread (\S+) (.+)$/gm),
].map(([, id, name]) => ({ id: id!, newest: `Newest message of ${name}` }));
const [first, second] = threads;
if (!first || !second) throw new Error(`no long threads in ${generated}`);
const OLDEST = 'Habari! This is where our conversation began.';
const listed = Number(/^conversations (\d+)$/m.exec(readFileSync(generated, 'utf8'))?.[1]);
if (!listed) throw new Error(`no conversation count in ${generated}`);

/** What runs in the page: the same in both engines. */
const LIB = String.raw`
if (!window.__bench) {
  const timeline = () => document.querySelector('[role="log"][aria-label="Message timeline"]');
  const cards = () => document.querySelectorAll('ul[aria-label="Conversations"] a');
  const shows = (log, text) => {
    if (!log) return false;
    const box = log.getBoundingClientRect();
    return [...log.querySelectorAll('article')].some((article) => {
      if (text !== null && !article.textContent.includes(text)) return false;
      const r = article.getBoundingClientRect();
      return r.bottom > box.top && r.top < box.bottom;
    });
  };
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  // Resolves at the start of the frame after the first one in which test() holds.
  const painted = async (test, limitMs) => {
    const end = performance.now() + limitMs;
    for (;;) {
      await frame();
      if (test()) return frame();
      if (performance.now() > end) throw new Error('timed out');
    }
  };
  const scroller = (element) => {
    for (let e = element; e; e = e.parentElement) {
      if (/(auto|scroll)/.test(getComputedStyle(e).overflowY)) return e;
    }
    throw new Error('nothing scrolls');
  };
  // Scrolls by step each frame until done() holds, recording every frame's length.
  const scrollWhile = async (element, step, done, limitMs) => {
    const longTasks = [];
    let observer = null;
    try {
      // WebKit takes the type without complaint and reports nothing: ask first.
      if (!PerformanceObserver.supportedEntryTypes.includes('longtask')) throw new Error('none');
      observer = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) longTasks.push(entry.duration);
      });
      observer.observe({ type: 'longtask' });
    } catch {
      observer = null; // WebKit has no long task timing
    }
    const frames = [];
    const start = performance.now();
    let last = await frame();
    for (;;) {
      if (done()) break;
      element.scrollTop = element.scrollTop + step;
      const t = await frame();
      frames.push(t - last);
      last = t;
      if (performance.now() - start > limitMs) throw new Error('the scroll did not finish');
    }
    observer?.disconnect();
    return {
      ms: performance.now() - start,
      frames: frames.length,
      longest: Math.max(0, ...frames),
      over50: frames.filter((f) => f > 50).length,
      longTasks: observer ? longTasks.length : -1,
      longestTask: Math.max(0, ...longTasks),
    };
  };
  window.__bench = {
    async ready() {
      await painted(() => shows(timeline(), null), 30000);
    },
    async open(id, newest) {
      const t0 = performance.now();
      location.hash = '#/app/inbox/' + encodeURIComponent(id);
      return (await painted(() => shows(timeline(), newest), 30000)) - t0;
    },
    async top(oldest) {
      const log = timeline();
      const result = await scrollWhile(log, -600, () => log.scrollTop <= 0 && shows(log, oldest), 600000);
      return { ...result, held: Math.round(log.scrollHeight) };
    },
    async leave() {
      location.hash = '#/app/dashboard';
      await painted(() => cards().length === 0, 30000);
    },
    async list() {
      const t0 = performance.now();
      location.hash = '#/app/inbox';
      return (await painted(() => cards().length >= 5, 30000)) - t0;
    },
    async scrollList(expected) {
      const pane = scroller(cards()[0]);
      const result = await scrollWhile(pane, 300,
        () => pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 1 &&
          Math.round(pane.scrollHeight / 84) >= expected, 600000);
      return { ...result, held: Math.round(pane.scrollHeight / 84) };
    },
  };
}`;

/** A call into the page's benchmark helpers, as one expression. */
const call = (what: string, ...args: unknown[]) =>
  `(async () => { ${LIB}; return await window.__bench.${what}(${args
    .map((a) => JSON.stringify(a))
    .join(', ')}); })()`;

interface ScrollFigures {
  ms: number;
  frames: number;
  longest: number;
  over50: number;
  longTasks: number;
  longestTask: number;
  held: number;
}

interface Engine {
  name: string;
  evaluate<T>(expression: string): Promise<T>;
  /** Loads the page afresh at an address of the workspace: nothing held but the session. */
  reloadAt(hash: string): Promise<void>;
}

interface Figures {
  open: number[];
  top: ScrollFigures | null;
  switching: number[];
  list: number[];
  listScroll: ScrollFigures | null;
}

/** Where a run is, on stderr: the scrolls can take minutes on a slow machine. */
function progress(engine: Engine, done: string): void {
  console.error(`${engine.name}: ${done} (${new Date().toISOString().slice(11, 19)})`);
}

async function measure(engine: Engine, short: string): Promise<Figures> {
  const open: number[] = [];
  for (let i = 0; i < runs; i++) {
    await engine.reloadAt(`#/app/inbox/${encodeURIComponent(short)}`);
    await engine.evaluate(call('ready'));
    open.push(await engine.evaluate<number>(call('open', first!.id, first!.newest)));
  }
  progress(engine, `opened the long thread ${runs} times`);
  let top: ScrollFigures | null = null;
  if (scrolls) {
    top = await engine.evaluate<ScrollFigures>(call('top', OLDEST));
    progress(engine, 'scrolled the thread to its first message');
  }
  // Both long threads read once, then back and forth.
  await engine.evaluate(call('open', second!.id, second!.newest));
  const switching: number[] = [];
  for (let i = 0; i < switches; i++) {
    const to = i % 2 === 0 ? first! : second!;
    switching.push(await engine.evaluate<number>(call('open', to.id, to.newest)));
  }
  progress(engine, `switched threads ${switches} times`);
  const list: number[] = [];
  for (let i = 0; i < runs; i++) {
    await engine.evaluate(call('leave'));
    list.push(await engine.evaluate<number>(call('list')));
  }
  progress(engine, `entered the inbox ${runs} times`);
  const listScroll = scrolls
    ? await engine.evaluate<ScrollFigures>(call('scrollList', listed))
    : null;
  return { open, top, switching, list, listScroll };
}

async function inChromium(short: string): Promise<Figures> {
  const service = await startService({ database, seed: false, serveUi: true });
  const browser = await chromium.launch(chromiumLaunch);
  try {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    await signInChromium(page, service.baseURL);
    return await measure(
      {
        name: 'chromium',
        evaluate: <T>(expression: string) => page.evaluate(expression) as Promise<T>,
        reloadAt: async (hash) => {
          await page.goto(`${service.baseURL}/${hash}`);
          await page.reload();
        },
      },
      short,
    );
  } finally {
    await browser.close();
    await service.stop();
  }
}

async function signInChromium(page: Page, baseURL: string): Promise<void> {
  await page.goto(`${baseURL}/#/login`);
  await page.getByLabel('Work email').fill(demo.owner);
  await page.getByLabel('Password').fill(demo.password);
  await page.getByRole('button', { name: 'Sign in to a specific workspace' }).click();
  await page.getByLabel('Workspace URL').fill(demo.slug);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.waitForURL(/#\/app\//);
  await page
    .getByRole('button', { name: 'Close setup guide' })
    .click({ timeout: 5_000 })
    .catch(() => undefined);
}

async function inDesktopHost(short: string): Promise<Figures> {
  const service = await startService({
    bind: desktopServiceUrl.hostname,
    port: Number(desktopServiceUrl.port),
    database,
    seed: false,
  });
  let host: DesktopHost | undefined;
  try {
    host = await DesktopHost.start();
    const h = host;
    await h.setTimeouts({ script: 900_000, pageLoad: 30_000, implicit: 0 });
    await signInDesktop(h);
    return await measure(
      {
        name: 'desktop',
        evaluate: async <T>(expression: string) => {
          const outcome = await h.executeAsync<{ ok: boolean; value?: T; error?: string }>(
            `const done = arguments[arguments.length - 1];
             ${expression}.then((value) => done({ ok: true, value }),
                               (error) => done({ ok: false, error: String(error) }));`,
          );
          if (!outcome.ok) throw new Error(outcome.error);
          return outcome.value as T;
        },
        reloadAt: async (hash) => {
          // A mark the reload wipes tells the fresh page from the one before it.
          await h.execute(
            `location.hash = ${JSON.stringify(hash)};
             window.__beforeReload = true;
             setTimeout(() => location.reload(), 0);`,
          );
          await until(
            'the page loaded afresh',
            () =>
              h.execute<boolean>(
                `return !window.__beforeReload && document.readyState === 'complete' &&
                   !!document.getElementById('root')?.childElementCount &&
                   location.hash === ${JSON.stringify(hash)};`,
              ),
            Boolean,
            60_000,
          );
        },
      },
      short,
    );
  } finally {
    await host?.dispose();
    await service.stop();
  }
}

function report(results: [string, Figures][]): void {
  table(
    `Inbox, 10,000 conversations, two threads of 5,000 messages (ms; ${runs} opens, ${switches} switches)`,
    ['engine', 'open med', 'open max', 'switch med', 'switch max', 'list med', 'list max'],
    results.map(([name, f]) => [
      name,
      median(f.open),
      Math.max(...f.open),
      median(f.switching),
      Math.max(...f.switching),
      median(f.list),
      Math.max(...f.list),
    ]),
  );
  if (!scrolls) return;
  const scrollRow = (name: string, s: ScrollFigures) => [
    name,
    s.ms,
    String(s.frames),
    s.longest,
    String(s.over50),
    s.longTasks < 0 ? 'n/a' : `${s.longTasks} / ${s.longestTask.toFixed(0)}`,
    String(s.held),
  ];
  table(
    'Scrolling (frame lengths from requestAnimationFrame; long tasks: count / longest ms)',
    ['what', 'total ms', 'frames', 'longest', '>50 ms', 'long tasks', 'held'],
    results.flatMap(([name, f]) => [
      scrollRow(`${name}: thread to its first message`, f.top!),
      scrollRow(`${name}: conversation list to its end`, f.listScroll!),
    ]),
  );
  console.log(
    "\nheld: the thread's height in px after paging in everything; the list's cards.\n" +
      'Goals: open ≤ 100 ms to the newest messages; no frame over 50 ms while scrolling.',
  );
}

async function shortThread(): Promise<string> {
  const service = await startService({ database, seed: false });
  try {
    const token = await issueToken(service.baseURL);
    const short = (await conversations(service.baseURL, token)).find(
      (c) => c.id !== first!.id && c.id !== second!.id,
    );
    if (!short) throw new Error('no short conversation');
    return short.id;
  } finally {
    await service.stop();
  }
}

const short = await shortThread();
const results: [string, Figures][] = [];
const only = process.env.BENCH_ENGINES ?? 'chromium,desktop';
if (only.includes('chromium')) results.push(['chromium', await inChromium(short)]);
if (only.includes('desktop')) {
  try {
    results.push(['desktop host', await inDesktopHost(short)]);
  } catch (error) {
    console.error(`desktop host: ${String(error)}`);
    process.exitCode = 1;
  }
}
report(results);
