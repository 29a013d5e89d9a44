// A signed-in window outliving its access token, against a service whose tokens live a few
// seconds: the work goes on, and a sign-in ended elsewhere brings the user back to sign-in
// with the reason.
import type { Page, Response } from '@playwright/test';
import { issueToken, signOutEverywhere, untilExpired } from '../support/tokens';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

test.use({ serviceOptions: { env: { CORVEL_ACCESS_TOKEN_TTL_SECONDS: '4' } } });

/** The refresh answers the page receives from now on. */
function watchRefreshes(page: Page): number[] {
  const statuses: number[] = [];
  page.on('response', (response: Response) => {
    if (new URL(response.url()).pathname === '/api/v1/auth/refresh')
      statuses.push(response.status());
  });
  return statuses;
}

const nav = (page: Page) => page.getByRole('navigation', { name: 'Authenticated CRM navigation' });

async function openCustomers(page: Page) {
  await nav(page).getByRole('link', { name: 'Customers', exact: true }).click();
  await expect(page.getByText(/^\d+ customers?$/)).toBeVisible();
  await expect(page.getByRole('table', { name: 'Customers' }).locator('tbody tr')).not.toHaveCount(
    0,
  );
}

async function openAuditLog(page: Page) {
  // Not in the sidebar; a change of address within the page, as a link would make.
  await page.evaluate(() => (location.hash = '#/app/audit'));
  await expect(
    page.getByRole('table', { name: 'Audit events' }).locator('tbody tr'),
  ).not.toHaveCount(0);
}

test('work goes on past the lifetime of the access token', async ({ page, service }) => {
  await signIn(page);
  const refreshes = watchRefreshes(page);
  // Everything below must happen in this one page: a reload would restore the session through
  // the cookie and prove nothing about renewal.
  await page.evaluate(() => ((window as { stillHere?: boolean }).stillHere = true));

  for (const work of [openCustomers, openAuditLog, openCustomers]) {
    await untilExpired(service.baseURL, await issueToken(service.baseURL));
    await work(page);
    await expect(page).toHaveURL(/#\/app\//);
  }

  expect(await page.evaluate(() => (window as { stillHere?: boolean }).stillHere)).toBe(true);
  expect(refreshes.length).toBeGreaterThanOrEqual(2);
  expect(refreshes.every((status) => status === 200)).toBe(true);
});

test('a sign-in ended on another device lands on sign-in with the reason', async ({
  page,
  service,
}) => {
  await signIn(page);
  const refreshes = watchRefreshes(page);
  await openCustomers(page);

  await signOutEverywhere(service.baseURL, await issueToken(service.baseURL));
  const renewedBefore = refreshes.splice(0);
  expect(renewedBefore.every((status) => status === 200)).toBe(true);

  // The next renewal is refused: the window signs out and says why.
  await expect(page).toHaveURL(/#\/login$/);
  await expect(page.getByRole('alert')).toHaveText(
    'Your session has expired. Please sign in again.',
  );
  expect(refreshes).toEqual([401]);

  // Nothing keeps trying: a whole token lifetime later the refused refresh is still the only
  // one, and signing in again works.
  await untilExpired(service.baseURL, await issueToken(service.baseURL));
  expect(refreshes).toEqual([401]);
  await signIn(page);
  await openCustomers(page);
});

test('a window whose timers slept renews at the first refused call and repeats it', async ({
  page,
  service,
}) => {
  // The page's timers run on a clock the test can stop, as a closed laptop lid stops them.
  await page.clock.install();
  await signIn(page);
  const answers: string[] = [];
  page.on('response', (response: Response) => {
    const path = new URL(response.url()).pathname;
    if (path.startsWith('/api/v1/')) answers.push(`${response.status()} ${path}`);
  });
  await page.clock.pauseAt(Date.now() + 1_000);

  await untilExpired(service.baseURL, await issueToken(service.baseURL));
  await openCustomers(page);

  // From the first refusal on: one shared refresh, and every refused call went out again.
  const afterExpiry = answers.slice(answers.findIndex((answer) => answer.startsWith('401 ')));
  expect(afterExpiry.length).toBeGreaterThan(1);
  expect(afterExpiry.filter((answer) => answer.endsWith(' /api/v1/auth/refresh'))).toEqual([
    '200 /api/v1/auth/refresh',
  ]);
  for (const answer of afterExpiry.filter((answer) => answer.startsWith('401 '))) {
    expect(afterExpiry).toContain(answer.replace(/^401 /, '200 '));
  }
});
