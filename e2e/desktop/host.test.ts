// The real host binary under a display, driven through WebKitWebDriver.
import { existsSync, readFileSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { DesktopHost, root, startPage } from './driver';
import { startTestServer, type TestServer } from './test-server';

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

let host: DesktopHost | undefined;
let server: TestServer | undefined;

afterEach(async () => {
  await host?.dispose();
  await server?.close();
  host = undefined;
  server = undefined;
});

async function openerLines(h: DesktopHost, timeoutMs = 5_000): Promise<string[]> {
  const until = Date.now() + timeoutMs;
  for (;;) {
    if (existsSync(h.folders.openerLog)) {
      return readFileSync(h.folders.openerLog, 'utf8').split('\n').filter(Boolean);
    }
    if (Date.now() > until) return [];
    await sleep(100);
  }
}

describe('desktop host', () => {
  it('serves the UI from the executable, with dist/ moved away', async () => {
    const dist = join(root, 'dist');
    const away = join(root, `dist.moved-by-desktop-test-${process.pid}`);
    renameSync(dist, away);
    try {
      host = await DesktopHost.start();
    } finally {
      renameSync(away, dist);
    }
    expect(await host.url()).toBe(startPage);
    expect(await host.title()).toBe('Corvel CRM');
    const page = await host.executeAsync<{
      lang: string;
      root: string;
      icon: string;
      type: string;
    }>(
      `const done = arguments[0];
       fetch('/corvel-crm-mark.svg').then((r) => done({
         lang: document.documentElement.lang,
         root: document.getElementById('root').textContent,
         icon: document.querySelector('link[rel="icon"]').getAttribute('href'),
         type: r.headers.get('content-type'),
       }));`,
    );
    expect(page).toEqual({
      lang: 'en',
      // The interface mounted into the root element: whichever public page it shows names the product.
      root: expect.stringContaining('Corvel CRM'),
      icon: '/corvel-crm-mark.svg',
      type: 'image/svg+xml',
    });
  });

  it('answers index.html for a deep path and an unknown file', async () => {
    host = await DesktopHost.start();
    await host.navigate('corvel://localhost/app/inbox/c-42');
    await host.waitForPage();
    expect(await host.title()).toBe('Corvel CRM');
    const unknown = await host.executeAsync<{ status: number; type: string; root: boolean }>(
      `const done = arguments[0];
       fetch('/assets/no-such-file.js').then(async (r) => done({
         status: r.status,
         type: r.headers.get('content-type'),
         root: (await r.text()).includes('<div id="root"></div>'),
       }));`,
    );
    expect(unknown).toEqual({ status: 200, type: 'text/html; charset=utf-8', root: true });
  });

  it('round-trips a granted SQL call into cache.db in the config folder', async () => {
    host = await DesktopHost.start();
    const database = join(host.folders.appConfig, 'cache.db');
    expect(existsSync(database)).toBe(false);
    const rows = await host.executeAsync<unknown>(
      `const done = arguments[0];
       const { invoke } = window.__CORVEL__;
       (async () => {
         const db = await invoke('plugin:sql|load', { db: 'sqlite:cache.db' });
         const upsert = 'INSERT INTO cache_entries (entity_type, cache_key, payload_json, cached_at) ' +
           'VALUES (?, ?, ?, ?) ON CONFLICT(entity_type, cache_key) DO UPDATE SET ' +
           'payload_json = excluded.payload_json, cached_at = excluded.cached_at';
         const written = await invoke('plugin:sql|execute',
           { db, query: upsert, values: ['customers', 'default', '[{"id":"c1"}]', 1765800000000] });
         const rows = await invoke('plugin:sql|select', {
           db,
           query: 'SELECT payload_json, cached_at FROM cache_entries WHERE entity_type = ? AND cache_key = ?',
           values: ['customers', 'default'],
         });
         return { db, written, rows };
       })().then(done, (e) => done({ error: String(e) }));`,
    );
    expect(rows).toEqual({
      db: 'sqlite:cache.db',
      written: [1, 1],
      rows: [{ payload_json: '[{"id":"c1"}]', cached_at: 1765800000000 }],
    });
    expect(existsSync(database)).toBe(true);
  });

  it('refuses commands outside the grant and names them', async () => {
    host = await DesktopHost.start();
    expect(await host.invoke('plugin:fs|read_file', { path: '/etc/passwd' })).toEqual({
      ok: false,
      error: 'plugin:fs|read_file not allowed: the command is not granted to window "main"',
    });
    expect(await host.invoke('plugin:sql|load', { db: 'sqlite:../escape.db' })).toMatchObject({
      ok: false,
      error: expect.stringContaining('invalid connection name'),
    });
    expect(await host.invoke('plugin:app|version')).toEqual({ ok: true, value: '0.1.0' });
  });

  it('gives pages and frames of other origins no bridge', async () => {
    const frame = `<!doctype html><script>
      parent.postMessage({ corvel: typeof window.__CORVEL__,
        channel: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.corvel) }, '*');
    </script>`;
    server = await startTestServer({
      '/frame': (_, response) =>
        response.writeHead(200, { 'content-type': 'text/html' }).end(frame),
      '/page': (_, response) =>
        response
          .writeHead(200, { 'content-type': 'text/html' })
          .end('<!doctype html><title>Elsewhere</title>'),
    });
    host = await DesktopHost.start();
    const seen = await host.executeAsync<unknown>(
      `const [src, done] = arguments;
       window.addEventListener('message', (event) => done(event.data), { once: true });
       const iframe = document.createElement('iframe');
       iframe.src = src;
       document.body.append(iframe);`,
      `${server.origin}/frame`,
    );
    expect(seen).toEqual({ corvel: 'undefined', channel: 'undefined' });

    await host.navigate(`${server.origin}/page`);
    expect(await host.title()).toBe('Elsewhere');
    expect(
      await host.execute(
        `return [typeof window.__CORVEL__, typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.corvel)];`,
      ),
    ).toEqual(['undefined', 'undefined']);
  });

  it('hands a target=_blank https link to the opener and stays on its page', async () => {
    host = await DesktopHost.start();
    await host.execute(
      `const a = document.createElement('a');
       a.id = 'external';
       a.href = 'https://savannahome.co.ke/catalogue?ref=crm';
       a.target = '_blank';
       a.textContent = 'Catalogue';
       document.body.prepend(a);`,
    );
    await host.click(await host.findElement('#external'));
    expect(await openerLines(host)).toEqual(['https://savannahome.co.ke/catalogue?ref=crm']);
    expect(await host.url()).toBe(startPage);
    expect(await host.execute('return document.getElementById("external") !== null')).toBe(true);
  });

  it('keeps the window at least 960 by 600', async () => {
    host = await DesktopHost.start();
    const rect = await host['call']<{ width: number; height: number }>('POST', '/window/rect', {
      width: 500,
      height: 300,
    });
    expect(rect.width).toBeGreaterThanOrEqual(960);
    expect(rect.height).toBeGreaterThanOrEqual(600);
  });

  it('keeps local storage and the service cookie across restarts', async () => {
    const cors = {
      'access-control-allow-origin': 'corvel://localhost',
      'access-control-allow-credentials': 'true',
    };
    server = await startTestServer({
      '/login': (_, response) =>
        response
          .writeHead(200, {
            ...cors,
            'content-type': 'application/json',
            'set-cookie': 'corvel_refresh=r-123; Path=/; HttpOnly; SameSite=None; Max-Age=3600',
          })
          .end('{}'),
      '/whoami': (request, response) =>
        response
          .writeHead(200, { ...cors, 'content-type': 'application/json' })
          .end(JSON.stringify({ cookie: request.headers.cookie ?? '' })),
    });
    host = await DesktopHost.start();
    await host.executeAsync(
      `const [origin, done] = arguments;
       localStorage.setItem('corvel-crm-color-scheme', 'dark');
       fetch(origin + '/login', { method: 'POST', credentials: 'include' }).then(() => done(), done);`,
      server.origin,
    );
    await sleep(1_000); // let the web view write its storage as it would while in use
    host = await host.restart();
    const after = await host.executeAsync<{ scheme: string | null; cookie: string }>(
      `const [origin, done] = arguments;
       fetch(origin + '/whoami', { credentials: 'include' })
         .then((r) => r.json())
         .then((body) => done({ scheme: localStorage.getItem('corvel-crm-color-scheme'), cookie: body.cookie }));`,
      server.origin,
    );
    expect(after).toEqual({ scheme: 'dark', cookie: 'corvel_refresh=r-123' });
  });
});
