// The Audit log against the real service and its seeded history: listed, filtered by
// severity and by day, searched, and opened with sensitive values masked.
import type { APIRequestContext, Page } from '@playwright/test';
import { demo } from '../support/demo';
import { issueToken } from '../support/tokens';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

interface WireEvent {
  id: string;
  summary: string;
  severity: string;
  created_at: string;
}

/** The trail as the service holds it now, read as the owner. */
async function serviceTrail(request: APIRequestContext, baseURL: string): Promise<WireEvent[]> {
  const token = await issueToken(baseURL);
  const answer = await request.get('/api/v1/audit', {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(answer.ok()).toBe(true);
  return (await answer.json()) as WireEvent[];
}

const eventTable = (page: Page) => page.getByRole('table', { name: 'Audit events' });
const bodyRows = (page: Page) => eventTable(page).locator('tbody tr');
const countText = (n: number) => `${n} ${n === 1 ? 'event' : 'events'}`;

test('the owner reads, filters and opens the seeded audit history', async ({
  page,
  request,
  service,
}) => {
  // Signing in is itself audited, so the trail is read after both sign-ins and before the
  // screen loads it.
  await signIn(page, demo.owner);
  const trail = await serviceTrail(request, service.baseURL);
  expect(trail.length).toBeGreaterThan(20);

  await page.goto('/#/app/audit');
  await expect(page.getByRole('heading', { name: 'Audit log', level: 1 })).toBeVisible();
  await expect(page.getByText(countText(trail.length), { exact: true })).toBeVisible();
  await expect(bodyRows(page)).toHaveCount(20);
  await expect(bodyRows(page).first()).toContainText(trail[0]!.summary);
  await expect(page.getByText(`1–20 of ${trail.length}`)).toBeVisible();

  // Severity.
  const critical = trail.filter((e) => e.severity === 'critical');
  expect(critical.length).toBeGreaterThan(1);
  await page.getByLabel('Severity').selectOption('critical');
  await expect(page.getByText(countText(critical.length), { exact: true })).toBeVisible();
  await expect(bodyRows(page)).toHaveCount(critical.length);
  for (const row of await bodyRows(page).all()) await expect(row).toContainText('Critical');
  await page.getByLabel('Severity').selectOption('');

  // One day, from and to: the events whose time falls on that day.
  const day = critical[0]!.created_at.slice(0, 10);
  const onDay = trail.filter((e) => e.created_at.startsWith(day));
  await page.getByLabel('From date').fill(day);
  await page.getByLabel('To date').fill(day);
  await expect(page.getByText(countText(onDay.length), { exact: true })).toBeVisible();
  await expect(bodyRows(page)).toHaveCount(onDay.length);
  await expect(bodyRows(page).first()).toContainText(onDay[0]!.summary);

  await page.getByRole('button', { name: 'Clear all filters' }).click();
  await expect(page.getByText(countText(trail.length), { exact: true })).toBeVisible();
  await expect(page.getByLabel('From date')).toHaveValue('');

  // A replaced access token: the change is masked both ways, the metadata entry not listed.
  await page.getByRole('searchbox', { name: 'Search audit log' }).fill('access token');
  await expect(page.getByText('1 event', { exact: true })).toBeVisible();
  const tokenEvent = trail.find((e) => e.summary.includes('access token'))!;
  await page.getByRole('button', { name: `Open audit event ${tokenEvent.id}` }).click();

  await expect(page).toHaveURL(new RegExp(`#/app/audit/${tokenEvent.id}$`));
  await expect(page.getByRole('heading', { name: tokenEvent.summary, level: 1 })).toBeVisible();
  const changes = page.getByRole('table', { name: 'Audit event field changes' });
  await expect(changes.locator('tbody tr')).toHaveCount(1);
  await expect(changes.locator('tbody tr td')).toHaveText(['access_token', 'Masked', 'Masked']);
  const metadata = page.getByRole('table', { name: 'Audit event metadata' });
  await expect(metadata.locator('tbody tr td').first()).toHaveText('phone_number_id');
  await expect(metadata).not.toContainText('access_token');
  await expect(page.getByText('Audit events cannot be edited or deleted')).toBeVisible();

  // Back to the list, whose filters were kept in the store.
  await page.getByRole('link', { name: 'Audit log' }).click();
  await expect(page.getByRole('searchbox', { name: 'Search audit log' })).toHaveValue(
    'access token',
  );
  await expect(bodyRows(page)).toHaveCount(1);
});

test('a viewer without audit.view sees the restricted state', async ({ page }) => {
  await signIn(page, demo.viewer);
  await page.goto('/#/app/audit');
  await expect(page.getByRole('heading', { name: 'Access restricted' })).toBeVisible();
  await expect(
    page.getByText('You need the "audit.view" permission to view this section.'),
  ).toBeVisible();
  await expect(page.getByRole('table', { name: 'Audit events' })).toHaveCount(0);
});
