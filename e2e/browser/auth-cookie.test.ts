// The refresh cookie in a real Chromium: set by a sign-in fetched from the page the service
// serves itself, kept HttpOnly, and sent back by a credentialed refresh that rotates it.
import { demo } from '../support/demo';
import { expect, test } from './fixtures';

interface Outcome {
  login: number;
  refresh: number;
  firstToken: string;
  secondToken: string;
  email: string;
  pageSees: string;
}

async function signInThenRefresh(
  page: import('@playwright/test').Page,
  rememberMe: boolean,
): Promise<Outcome> {
  // A same-origin page that does not boot the app, so no restore races the test.
  await page.goto('/api/v1/health');
  return page.evaluate(
    async ({ email, password, rememberMe }) => {
      const login = await fetch('/api/v1/auth/login', {
        method: 'POST',
        credentials: 'include',
        headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
        body: JSON.stringify({ email, password, organization_slug: '', remember_me: rememberMe }),
      });
      const first = (await login.json()) as { access_token: string };
      const refresh = await fetch('/api/v1/auth/refresh', {
        method: 'POST',
        credentials: 'include',
        headers: { Accept: 'application/json' },
      });
      const second = (await refresh.json()) as { access_token: string };
      const me = await fetch('/api/v1/auth/me', {
        headers: { Authorization: `Bearer ${second.access_token}` },
      });
      const who = (await me.json()) as { email: string };
      return {
        login: login.status,
        refresh: refresh.status,
        firstToken: first.access_token,
        secondToken: second.access_token,
        email: who.email,
        pageSees: document.cookie,
      };
    },
    { email: demo.owner, password: demo.password, rememberMe },
  );
}

test('a remembered sign-in keeps a persistent HttpOnly cookie that refresh rotates', async ({
  page,
  context,
  request,
}) => {
  const outcome = await signInThenRefresh(page, true);
  expect(outcome.login).toBe(200);
  expect(outcome.refresh).toBe(200);
  expect(outcome.secondToken).not.toBe(outcome.firstToken);
  expect(outcome.email).toBe(demo.owner);
  expect(outcome.pageSees).not.toContain('corvel_refresh');

  const cookie = (await context.cookies()).find((c) => c.name === 'corvel_refresh');
  expect(cookie).toMatchObject({ httpOnly: true, path: '/api/v1/auth', sameSite: 'Lax' });
  expect(cookie?.expires ?? 0).toBeGreaterThan(Date.now() / 1000 + 29 * 86400);

  // Presenting the cookie the refresh replaced ends the sign-in for the page too.
  const rotated = cookie?.value ?? '';
  await page.evaluate(() =>
    fetch('/api/v1/auth/refresh', { method: 'POST', credentials: 'include' }),
  );
  const replay = await request.post('/api/v1/auth/refresh', {
    headers: { Cookie: `corvel_refresh=${rotated}` },
  });
  expect(replay.status()).toBe(401);
  expect(((await replay.json()) as { detail: string }).detail).toContain('reuse');
  await context.clearCookies();
});

test('without "keep me signed in" the cookie lasts only the browser session', async ({
  page,
  context,
}) => {
  const outcome = await signInThenRefresh(page, false);
  expect(outcome.refresh).toBe(200);
  const cookie = (await context.cookies()).find((c) => c.name === 'corvel_refresh');
  expect(cookie?.expires).toBe(-1);
  await context.clearCookies();
});
