// Command palette benchmark (make bench), in Debian's Chromium and in the desktop host: the
// whole application signed in to the local service, BENCH_RECORDS (default 20,000) records held
// in its store, and queries typed into the palette one key at a time. For each key press, the
// time from the key event to the moment the frame that shows the palette's answer for the new
// query has been drawn (painted), and to the start of the frame after it (next frame).
//
//   vite-node bench/palette/bench.ts -- WEB_BUILD
import { writeFileSync } from 'node:fs';
import { chromium, type Page } from 'playwright-core';
import { DesktopHost } from '../../e2e/desktop/driver';
import { signIn, until } from '../../e2e/desktop/workspace';
import { startService } from '../../e2e/support/service';
import { SEARCH_PAUSE_MS } from '../../ui/shell/palette/search';
import { percentile, table } from '../support/figures';
import { chromiumLaunch } from '../../e2e/support/chromium';

const [webBuild] = process.argv.slice(2).filter((arg) => arg !== '--');
if (!webBuild) throw new Error('usage: bench.ts -- WEB_BUILD');
const records = Number(process.env.BENCH_RECORDS ?? 20_000);
const rounds = Number(process.env.BENCH_ROUNDS ?? 3);
/** The rest between two keys after the answer showed: a quick typist's rhythm. */
const gapMs = Number(process.env.BENCH_GAP_MS ?? 120);

/** What a person looks for: a phone fragment, part of a name, an order number, a common word, a typo. */
export const QUERIES = ['0712', 'wanjik', 'ord-2026-011', 'delivery', 'zebra'] as const;

/** What runs in the page: the same in both engines. */
const LIB = String.raw`
if (!window.__palette) {
  const bench = window.__paletteBench;
  if (!bench) throw new Error('not the benchmark build of the UI');
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  const input = () => document.querySelector('[cmdk-input]');
  const recordItems = () => {
    const group = [...document.querySelectorAll('[cmdk-group]')].find(
      (g) => g.querySelector('[cmdk-group-heading]')?.textContent === 'Records');
    return group ? [...group.querySelectorAll('[cmdk-item]')] : [];
  };
  // The palette shows its answer for this query: the store answered it and the drawn records
  // are the ones expected, or the no-match line when none are.
  const shows = (query, expected) => {
    const state = bench.store.getState();
    if (state.searchQuery !== query || state.isSearching || input()?.value !== query) return false;
    const items = recordItems();
    if (expected.total === 0) {
      return items.length === 0 && [...document.querySelectorAll('[role="status"]')]
        .some((p) => p.textContent === 'No records match "' + query + '"');
    }
    return items.length === expected.ids.length &&
      items[0].getAttribute('data-value') === expected.ids[0] &&
      items[items.length - 1].getAttribute('data-value') === expected.ids[expected.ids.length - 1];
  };
  let pending = null;
  // Calls back once the frame being drawn has been drawn, when called from that frame's own
  // callbacks. Posted to the window itself rather than through a MessageChannel, whose messages
  // WebKit carries through another process (a few milliseconds more, and more under load).
  const afterDrawn = (callback) => {
    const mark = 'palette-bench:' + Math.random();
    const delivered = (event) => {
      if (event.source !== window || event.data !== mark) return;
      window.removeEventListener('message', delivered);
      callback();
    };
    window.addEventListener('message', delivered);
    window.postMessage(mark, '*');
  };

  window.__palette = {
    fill: (total) => bench.fill(total),
    async open() {
      bench.store.getState().closeSearch();
      await frame();
      bench.store.getState().openSearch();
      const first = bench.expected('');
      for (let i = 0; i < 600 && !shows('', first); i++) await frame();
      if (!shows('', first)) throw new Error('the palette did not open');
      input().focus();
    },
    // Before the key: what the answer must be, and a watch from the key event onwards.
    arm(query) {
      const expected = bench.expected(query);
      pending = new Promise((resolve, reject) => {
        let t0 = null;
        document.addEventListener('keydown', (event) => {
          const now = performance.now();
          // The event's own time includes any wait for a busy page; fall back when it is odd.
          t0 = event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now;
        }, { capture: true, once: true });
        const limit = performance.now() + 15000;
        const tick = () => {
          if (t0 !== null && shows(query, expected)) {
            afterDrawn(() => {
              const painted = performance.now() - t0;
              requestAnimationFrame((next) =>
                resolve({ query, painted, nextFrame: next - t0, total: expected.total }));
            });
            return;
          }
          if (performance.now() > limit) {
            reject(new Error('no answer for "' + query + '" (key seen: ' + (t0 !== null) + ')'));
            return;
          }
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      return expected.total;
    },
    result: () => pending,
    // The engine's own cost of showing a change in the open dialog, with none of the palette's
    // script: one drawn row's text changed directly, timed like a key from the change until the
    // frame showing it has been drawn.
    async floor(times) {
      const drawn = [];
      for (let i = 0; i < times; i++) {
        // At a different point of the frame cycle each time, as keys land.
        await new Promise((done) => setTimeout(done, 40 + Math.random() * 40));
        const item = recordItems()[0];
        const text = item && document.createTreeWalker(item, NodeFilter.SHOW_TEXT).nextNode();
        if (!text) throw new Error('no drawn row to change');
        const t0 = performance.now();
        text.data = text.data.endsWith('·') ? text.data.slice(0, -1) : text.data + '·';
        drawn.push(await new Promise((resolve) => requestAnimationFrame(() =>
          afterDrawn(() => resolve(performance.now() - t0)))));
      }
      return drawn;
    },
  };
}`;

const call = (what: string, ...args: unknown[]) =>
  `(async () => { ${LIB}; return await window.__palette.${what}(${args
    .map((a) => JSON.stringify(a))
    .join(', ')}); })()`;

interface Key {
  /** The whole query this key press belongs to, and the text typed so far. */
  of: string;
  query: string;
  painted: number;
  nextFrame: number;
  total: number;
}

interface Figures {
  held: number;
  keys: Key[];
  /** BENCH_FLOOR's row changes, change to drawn (ms). */
  floor: number[];
}

interface Engine {
  evaluate<T>(expression: string): Promise<T>;
  /** Presses one key in the palette's input. */
  press(key: string): Promise<void>;
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

async function measure(engine: Engine): Promise<Figures> {
  // BENCH_STYLE: extra CSS for the page, to see what a style costs (see the README).
  const style = process.env.BENCH_STYLE;
  if (style) {
    await engine.evaluate(
      `(async () => { const s = document.createElement('style');
         s.textContent = ${JSON.stringify(style)}; document.head.append(s); })()`,
    );
  }
  const byType = await engine.evaluate<Record<string, number>>(call('fill', records));
  const { all: held = 0, ...types } = byType;
  console.log(
    `held: ${Object.entries(types)
      .map(([type, count]) => `${count} ${type}`)
      .join(', ')}`,
  );
  const keys: Key[] = [];
  for (let round = 0; round < rounds; round++) {
    for (const query of QUERIES) {
      await engine.evaluate(call('open'));
      for (let i = 1; i <= query.length; i++) {
        await engine.evaluate(call('arm', query.slice(0, i)));
        await engine.press(query[i - 1]!);
        keys.push({ ...(await engine.evaluate<Key>(call('result'))), of: query });
        await sleep(gapMs);
      }
    }
  }
  // BENCH_FLOOR=N: after the keys, N changes to a drawn row with no script of the palette's.
  const floorTimes = Number(process.env.BENCH_FLOOR ?? 0);
  let floor: number[] = [];
  if (floorTimes > 0) {
    await engine.evaluate(call('open'));
    floor = await engine.evaluate<number[]>(call('floor', floorTimes));
  }
  await engine.evaluate(`window.__paletteBench.store.getState().closeSearch()`);
  return { held, keys, floor };
}

/** A WebDriver-style script runner over a Playwright page, so both engines sign in alike. */
function scriptRunner(page: Page) {
  return {
    navigate: (url: string) => page.goto(url),
    execute: <T>(script: string, ...args: unknown[]) =>
      page.evaluate(
        ([body, values]) => new Function(body as string)(...(values as unknown[])) as T,
        [script, args] as const,
      ),
  };
}

async function inChromium(): Promise<Figures> {
  const service = await startService({ args: ['--ui', webBuild!] });
  const browser = await chromium.launch(chromiumLaunch);
  try {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    await signIn(scriptRunner(page), `${service.baseURL}/`);
    await settle((script) => page.evaluate(script));
    // BENCH_PROFILE=FILE keeps a CPU profile of the typing (open it in Chromium's DevTools).
    const profile = process.env.BENCH_PROFILE;
    const cdp = profile ? await page.context().newCDPSession(page) : undefined;
    await cdp?.send('Profiler.enable');
    await cdp?.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp?.send('Profiler.start');
    // BENCH_TRACE=FILE keeps a timeline trace of the typing (frames, style, layout, paint).
    const trace = process.env.BENCH_TRACE;
    if (trace) {
      await browser.startTracing(page, {
        path: trace,
        categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline.frame'],
      });
    }
    const figures = await measure({
      evaluate: <T>(expression: string) => page.evaluate(expression) as Promise<T>,
      press: (key) => page.keyboard.press(key),
    });
    if (trace) await browser.stopTracing();
    if (cdp && profile) {
      const { profile: taken } = await cdp.send('Profiler.stop');
      writeFileSync(profile, JSON.stringify(taken));
    }
    return figures;
  } finally {
    await browser.close();
    await service.stop();
  }
}

async function inDesktopHost(): Promise<Figures> {
  const service = await startService({ args: ['--ui', webBuild!] });
  let host: DesktopHost | undefined;
  try {
    host = await DesktopHost.start();
    const h = host;
    await h.setTimeouts({ script: 120_000, pageLoad: 30_000, implicit: 0 });
    await signIn(h, `${service.baseURL}/`);
    const evaluate = async <T>(expression: string) => {
      const outcome = await h.executeAsync<{ ok: boolean; value?: T; error?: string }>(
        `const done = arguments[arguments.length - 1];
         Promise.resolve(${expression}).then((value) => done({ ok: true, value }),
                           (error) => done({ ok: false, error: String(error) }));`,
      );
      if (!outcome.ok) throw new Error(outcome.error);
      return outcome.value as T;
    };
    await settle((script) => evaluate(script));
    let field = '';
    return await measure({
      evaluate,
      press: async (key) => {
        // The palette's input is made afresh at each opening.
        field = await h.findElement('[cmdk-input]');
        await h.sendKeys(field, key);
      },
    });
  } finally {
    await host?.dispose();
    await service.stop();
  }
}

/** Waits on a quiet screen (the dashboard) until the signed-in page has loaded its figures. */
async function settle(evaluate: (script: string) => Promise<unknown>): Promise<void> {
  await evaluate(`location.hash = '#/app/dashboard'`);
  await until(
    'the benchmark handle and the dashboard',
    () =>
      evaluate(
        `!!window.__paletteBench && location.hash === '#/app/dashboard' &&
         !!document.querySelector('main') && !document.querySelector('[aria-busy="true"]')`,
      ),
    Boolean,
    30_000,
  );
  await sleep(1_000);
}

function report(results: [string, Figures][]): void {
  if (results.length === 0) return;
  const stats = (values: number[]) => [
    percentile(values, 50),
    percentile(values, 90),
    Math.max(...values),
  ];
  table(
    `Command palette, key press to answer drawn (ms; ${rounds} rounds of ${QUERIES.length} queries)`,
    ['engine', 'held', 'keys', 'after pause med', 'p90', 'max', 'painted med', 'next frame med'],
    results.map(([name, { held, keys }]) => [
      name,
      String(held),
      String(keys.length),
      ...stats(keys.map((k) => k.painted - SEARCH_PAUSE_MS)),
      percentile(
        keys.map((k) => k.painted),
        50,
      ),
      percentile(
        keys.map((k) => k.nextFrame),
        50,
      ),
    ]),
  );
  table(
    'By query: painted median / max (ms), and how many records its full text matches',
    ['query', 'matches', ...results.flatMap(([name]) => [`${name} med`, `${name} max`])],
    QUERIES.map((query) => {
      const first = results[0]?.[1].keys.find((k) => k.query === query);
      return [
        query,
        String(first?.total ?? ''),
        ...results.flatMap(([, { keys }]) => {
          const mine = keys.filter((k) => k.of === query).map((k) => k.painted);
          return [percentile(mine, 50), Math.max(...mine)];
        }),
      ];
    }),
  );
  const floors = results.filter(([, { floor }]) => floor.length > 0);
  if (floors.length > 0) {
    table(
      'Floor: one drawn row changed with no script of the palette (ms, change to drawn)',
      ['engine', 'changes', 'median', 'p90', 'max'],
      floors.map(([name, { floor }]) => [name, String(floor.length), ...stats(floor)]),
    );
  }
  console.log(
    '\npainted: from the key event until the frame showing the new answer has been drawn.\n' +
      `after pause: painted less the palette's deliberate ${SEARCH_PAUSE_MS} ms pause, which lets a burst\n` +
      '  of keys be answered once: the work of answering (matching, drawing, a late timer).\n' +
      'next frame: until the start of the frame after the drawn one (always a frame later).\n' +
      'Goal: after-pause median at most 16 ms per key press.',
  );
}

const results: [string, Figures][] = [];
const only = process.env.BENCH_ENGINES ?? 'chromium,desktop';
if (only.includes('chromium')) results.push(['chromium', await inChromium()]);
if (only.includes('desktop')) {
  try {
    results.push(['desktop host', await inDesktopHost()]);
  } catch (error) {
    console.error(`desktop host: ${String(error)}`);
    process.exitCode = 1;
  }
}
report(results);
