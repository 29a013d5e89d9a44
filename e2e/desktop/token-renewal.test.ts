// The desktop window outliving its access token, against the real service on the address the
// host's build talks to, with tokens that live a few seconds: the work goes on.
import { afterEach, expect, it } from 'vitest';
import { desktopServiceUrl, startService, type RunningService } from '../support/service';
import { issueToken, untilExpired } from '../support/tokens';
import { DesktopHost } from './driver';
import { readList, reopenList, signIn, until } from './workspace';

let host: DesktopHost | undefined;
let service: RunningService | undefined;

afterEach(async () => {
  await host?.dispose();
  await service?.stop();
  host = service = undefined;
});

it('keeps working past the lifetime of the access token', async () => {
  service = await startService({
    bind: desktopServiceUrl.hostname,
    port: Number(desktopServiceUrl.port),
    env: { CORVEL_ACCESS_TOKEN_TTL_SECONDS: '4' },
  });
  const { baseURL } = service;
  host = await DesktopHost.start();
  const h = host;

  await signIn(h);
  // All of it in this one page: a reload would restore the session through the cookie and
  // prove nothing about renewal.
  await h.execute('window.stillHere = true;');

  for (let lifetime = 1; lifetime <= 3; lifetime += 1) {
    // A token issued now expires no earlier than the window's current one.
    await untilExpired(baseURL, await issueToken(baseURL));
    await reopenList(h);
    const view = await until(
      `the customer list after ${lifetime} token lifetimes`,
      () => readList(h),
      (seen) => seen.hash === '#/app/customers' && seen.rows.length === 8 && seen.total !== '',
    );
    expect(view.offline).toBe(false);
  }
  expect(await h.execute<boolean>('return window.stillHere === true;')).toBe(true);
});
