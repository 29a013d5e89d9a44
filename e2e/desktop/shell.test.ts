// The signed-in workspace in the real desktop host, against the real local service on the
// address the host's build talks to: sign-in, a reload restored through the refresh cookie,
// and a restart that keeps the session and the dark scheme.
import { existsSync, readdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { demo } from '../support/demo';
import { read } from '../support/conversations';
import { desktopServiceUrl, startService, type RunningService } from '../support/service';
import { issueToken } from '../support/tokens';
import { DesktopHost } from './driver';

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Polls a page script until it returns something truthy, and returns that. */
async function waitFor<T>(host: DesktopHost, script: string, what: string, timeoutMs = 15_000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = await host.execute<T>(script).catch(() => undefined);
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}\n${host.output()}`);
    await sleep(100);
  }
}

/** Types into a React-controlled input the way the browser reports typing. */
function fill(host: DesktopHost, selector: string, value: string) {
  return host.execute(
    `const [selector, value] = arguments;
     const input = document.querySelector(selector);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
     input.dispatchEvent(new Event('input', { bubbles: true }));`,
    selector,
    value,
  );
}

async function click(host: DesktopHost, selector: string) {
  await host.click(await host.findElement(selector));
}

const workspaceShown = `return location.hash === '#/app/dashboard'
  && !!document.querySelector('[aria-label="Authenticated CRM navigation"]')
  && !!document.querySelector('[aria-label^="User menu for ${demo.ownerName},"]');`;
const guideShown = `return document.querySelector('[role="dialog"] h2')?.textContent
  === 'Link your WhatsApp Business number';`;

let service: RunningService | undefined;
let host: DesktopHost | undefined;

beforeAll(async () => {
  // Where the host's build looks for it, with a fresh database.
  service = await startService({
    bind: desktopServiceUrl.hostname,
    port: Number(desktopServiceUrl.port),
  });
});

afterAll(async () => {
  await host?.dispose();
  await service?.stop();
});

describe('desktop workspace', () => {
  it('signs in, reloads and restarts signed in, dark from the first frame', async () => {
    host = await DesktopHost.start();

    await host.execute(`location.hash = '#/login';`);
    await waitFor(host, `return !!document.querySelector('input[type="email"]');`, 'sign-in');
    await fill(host, 'input[type="email"]', demo.owner);
    await fill(host, 'input[type="password"]', demo.password);
    expect(
      await host.execute<string>(
        `return document.querySelector('button[role="checkbox"]').getAttribute('aria-checked');`,
      ),
    ).toBe('true');
    await click(host, 'form button[type="submit"]');

    await waitFor(host, guideShown, 'the setup guide');
    await click(host, '[aria-label="Close setup guide"]');
    await waitFor(host, workspaceShown, 'the workspace');
    // The landing dashboard shows the service's own figures.
    const overview = await read<{ summary: { customers: { total_active: number } } }>(
      desktopServiceUrl.origin,
      await issueToken(desktopServiceUrl.origin),
      '/api/v1/dashboard/overview?range=30d',
    );
    await waitFor(
      host,
      `return document.querySelector('[data-testid="metric-customers-total_active"]')
         ?.textContent.includes(${JSON.stringify(overview.summary.customers.total_active.toLocaleString('en-US'))});`,
      'the dashboard figures',
    );
    // Without a GPU render node the host paints in software and tells the page so: the page's
    // own WebGL probe only ever sees the name WebKit gives every renderer.
    const gpu =
      existsSync('/dev/dri') && readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));
    expect(
      await host.execute<string>(
        `return document.documentElement.getAttribute('data-compositing');`,
      ),
    ).toBe(gpu ? 'gpu' : 'software');

    // A reload starts the UI afresh: only the refresh cookie brings the session back, and
    // the guide stays away for the rest of this run.
    await host.execute(`location.reload();`);
    await sleep(300);
    await host.waitForPage();
    await waitFor(host, workspaceShown, 'the workspace after a reload');
    expect(await host.execute<boolean>(guideShown)).toBe(false);

    await click(host, 'button[aria-label="Theme: System"]');
    await waitFor(host, `return !!document.querySelector('[role="menuitemradio"]');`, 'the menu');
    await host.execute(
      `[...document.querySelectorAll('[role="menuitemradio"]')]
         .find((item) => item.textContent.trim() === 'Dark').click();`,
    );
    await waitFor(
      host,
      `return document.querySelector('[data-theme]')?.getAttribute('data-theme') === 'dark'
         && !!document.querySelector('button[aria-label="Theme: Dark"]');`,
      'the dark scheme',
    );

    // Closed and started again with the same folders: the remembered sign-in and the
    // scheme come back; a new run shows the guide again.
    host = await host.restart();
    const first = await host.execute<{ canvas: string; theme: string | null | undefined }>(
      `return {
         canvas: document.documentElement.style.backgroundColor,
         theme: document.querySelector('[data-theme]')?.getAttribute('data-theme'),
       };`,
    );
    // What is first drawn (nothing is drawn before the restore ends) is already dark, on a
    // start-up canvas that was dark before that.
    expect(first).toEqual({ canvas: 'rgb(14, 23, 20)', theme: 'dark' });
    await waitFor(host, guideShown, 'the setup guide after the restart');
    expect(
      await host.execute<string | null>(
        `return document.querySelector('[data-theme]')?.getAttribute('data-theme');`,
      ),
    ).toBe('dark');
    await click(host, '[aria-label="Close setup guide"]');
    await waitFor(host, workspaceShown, 'the workspace after the restart');
  });
});
