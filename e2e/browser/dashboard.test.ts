// The dashboard, analytics and the command palette against the real local service and its demo
// organization: the figures on screen are the service's, a paid order moves the revenue, and
// the palette finds a customer the workspace has not loaded and opens screens by keyboard, and
// where the window is composited in software its backdrop is dimmed, not blurred.
import type { Page } from '@playwright/test';
import { read } from '../support/conversations';
import { issueToken } from '../support/tokens';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

interface Overview {
  summary: { customers: { total_active: number }; orders: { total_in_range: number } };
}
interface Analytics {
  metrics: { key: string; value: number | string }[];
}
interface CustomerRow {
  id: string;
  display_name: string;
  primary_phone: string | null;
}

async function send(baseURL: string, token: string, path: string, body: unknown) {
  const answer = await fetch(`${baseURL}${path}`, {
    method: 'POST',
    headers: {
      Authorization: `Bearer ${token}`,
      Accept: 'application/json',
      'Content-Type': 'application/json',
    },
    body: JSON.stringify(body),
  });
  expect(answer.status, `POST ${path}`).toBeLessThan(300);
  return (await answer.json()) as { id: string };
}

const metric = (page: Page, id: string) => page.getByTestId(`metric-${id}`);
const revenueCard = (page: Page) =>
  page.locator('div', { has: page.getByText('Revenue (KES)', { exact: true }) }).last();

test('the dashboard shows the demo figures and a paid order moves the revenue', async ({
  page,
  baseURL,
}) => {
  const token = await issueToken(baseURL!);
  const overview = await read<Overview>(baseURL!, token, '/api/v1/dashboard/overview?range=30d');

  await signIn(page);
  await expect(page).toHaveURL(/#\/app\/dashboard$/);
  await expect(page.getByText('Welcome back — ', { exact: false })).toBeVisible();
  await expect(metric(page, 'customers-total_active')).toContainText(
    overview.summary.customers.total_active.toLocaleString('en-US'),
  );
  await expect(metric(page, 'orders-total_in_range')).toContainText(
    overview.summary.orders.total_in_range.toLocaleString('en-US'),
  );
  await expect(
    page.getByText('Some metrics are partially unavailable', { exact: false }),
  ).toBeVisible();

  await page.goto('/#/app/analytics');
  await page
    .getByRole('navigation', { name: 'Date range' })
    .getByRole('button', { name: 'Last 7 days' })
    .click();
  const before = await read<Analytics>(baseURL!, token, '/api/v1/analytics/overview?days=7');
  const revenueBefore = String(before.metrics.find((m) => m.key === 'revenue')?.value);
  await expect(revenueCard(page)).toContainText(revenueBefore);
  await expect(page.getByText('All data is simulated', { exact: false })).toBeVisible();

  const customers = await read<{ items: CustomerRow[] }>(
    baseURL!,
    token,
    '/api/v1/customers?page_size=1',
  );
  const order = await send(baseURL!, token, '/api/v1/orders', {
    customer_id: customers.items[0]!.id,
    status: 'confirmed',
    items: [{ product_name: 'Kiondo basket', quantity: 1, unit_price: '1234.00' }],
  });
  await send(baseURL!, token, `/api/v1/orders/${order.id}/payment-status`, {
    payment_status: 'paid',
  });
  const expected = (Number(revenueBefore) + 1234).toFixed(2);
  await page.getByRole('button', { name: 'Refresh analytics' }).click();
  await expect(revenueCard(page)).toContainText(expected);
});

test('the palette finds a customer by a phone fragment and opens screens from the keyboard', async ({
  page,
  baseURL,
}) => {
  const token = await issueToken(baseURL!);
  const customers = await read<{ items: CustomerRow[] }>(
    baseURL!,
    token,
    '/api/v1/customers?page_size=50',
  );
  const target = customers.items.find((c) => (c.primary_phone ?? '').length >= 8)!;
  const fragment = target.primary_phone!.replace(/\D/g, '').slice(-6);

  await signIn(page);
  await page.keyboard.press('Control+k');
  const palette = page.getByRole('dialog', { name: 'Search and commands' });
  await palette.getByRole('combobox').fill(fragment);
  await palette
    .getByRole('option', { name: new RegExp(target.display_name) })
    .first()
    .click();
  await expect(page).toHaveURL(new RegExp(`#/app/customers/${target.id}$`));
  await expect(palette).toHaveCount(0);

  await page.keyboard.press('Control+k');
  await palette.getByRole('combobox').fill('open orders');
  await expect(palette.getByRole('option').first()).toHaveText('Open Orders');
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(/#\/app\/orders$/);
});

test('where Chromium composites in software, the palette dims the workspace without blurring it and its shadow spreads less', async ({
  page,
}) => {
  await signIn(page);
  // The browser tests run Chromium with --disable-gpu: its WebGL renderer is a software one.
  await expect(page.locator('html')).toHaveAttribute('data-compositing', 'software');
  await page.keyboard.press('Control+k');
  await expect(page.getByRole('dialog', { name: 'Search and commands' })).toBeVisible();
  const backdrop = await page.locator('[class*="backdrop-blur"]').evaluate((overlay) => {
    const style = getComputedStyle(overlay);
    return { filter: style.backdropFilter, dim: style.backgroundColor };
  });
  expect(backdrop).toEqual({ filter: 'none', dim: 'rgba(7, 13, 12, 0.7)' });
  await expect(page.getByRole('dialog', { name: 'Search and commands' })).toHaveCSS(
    'box-shadow',
    /rgba\(0, 0, 0, 0\.32\) 0px 8px 18px 0px$/,
  );
});
