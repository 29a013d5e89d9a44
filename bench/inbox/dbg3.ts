import { readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { demo } from '../../e2e/support/demo';
import { conversations } from '../../e2e/support/conversations';
import { startService } from '../../e2e/support/service';
import { issueToken } from '../../e2e/support/tokens';
const threads = [...readFileSync('/tmp/ib/generated', 'utf8').matchAll(/^thread (\S+) (.+)$/gm)].map(([, id, name]) => ({ id: id!, newest: `Newest message of ${name}` }));
const service = await startService({ database: '/tmp/ib/inbox.db', seed: false, serveUi: true });
const token = await issueToken(service.baseURL);
const list = await conversations(service.baseURL, token);
const short = list.find((c: { id: string }) => !threads.some((t) => t.id === c.id))!.id;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
await page.goto(`${service.baseURL}/#/login`);
await page.getByLabel('Work email').fill(demo.owner);
await page.getByLabel('Password').fill(demo.password);
await page.getByRole('button', { name: 'Sign in to a specific workspace' }).click();
await page.getByLabel('Workspace URL').fill(demo.slug);
await page.getByRole('button', { name: 'Sign in', exact: true }).click();
await page.waitForURL(/#\/app\//);
await page.getByRole('button', { name: 'Close setup guide' }).click({ timeout: 5_000 }).catch(() => undefined);
for (let run = 0; run < 3; run++) {
  await page.goto(`${service.baseURL}/#/app/inbox/${short}`);
  await page.reload();
  await page.waitForSelector('[role="log"] article');
  await page.waitForTimeout(1500);
  const r = await page.evaluate(async ({ id, newest }) => {
    performance.clearResourceTimings();
    const frame = () => new Promise((res) => requestAnimationFrame(res));
    const t = performance.now();
    location.hash = '#/app/inbox/' + id;
    let firstLog = -1;
    for (;;) { await frame(); const log = document.querySelector('[role="log"]'); if (log && [...log.querySelectorAll('article')].some((a) => a.textContent!.includes(newest))) break; }
    await frame();
    const total = performance.now() - t;
    return { total: Math.round(total), res: performance.getEntriesByType('resource').map((e: any) => `${e.name.replace(/.*api.v1/, '').slice(0, 70)} start=${Math.round(e.startTime - t)} req=${Math.round(e.requestStart - t)} resStart=${Math.round(e.responseStart - t)} end=${Math.round(e.responseEnd - t)}`) };
  }, threads[0]!);
  console.log(JSON.stringify(r, null, 1));
}
await browser.close();
await service.stop();
