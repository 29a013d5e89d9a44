// Orders against the real local service and its demo organization: an order with two lines
// and a discount comes to an exact total, is paid and shipped, keeps its note across a reload,
// is found by the list's filters with their state in the address, and shows on its customer.
import type { Page } from '@playwright/test';
import { demo } from '../support/demo';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

const table = (page: Page) => page.getByRole('table', { name: 'Orders table' });
const count = (page: Page) => page.getByText(/^[\d,]+ orders?$/);

test("an order's life: exact totals, paid and shipped, a note that stays, found by filters", async ({
  page,
}) => {
  await signIn(page);
  await page.goto('/#/app/orders');
  await expect(
    page.getByRole('main').getByRole('heading', { name: 'Orders', level: 1 }),
  ).toBeVisible();
  await expect(count(page)).toBeVisible();

  await page.getByRole('button', { name: 'Create order' }).first().click();
  const form = page.getByRole('dialog', { name: 'Create order' });
  await form.getByLabel('Find a customer').fill('a');
  const customer = form.getByRole('combobox', { name: /^Customer/ });
  await expect(customer.locator('option')).not.toHaveCount(1);
  const customerName = ((await customer.locator('option').nth(1).textContent()) ?? '').split(
    ' — ',
  )[0];
  await customer.selectOption({ index: 1 });

  // Two products, the first added twice: one line of quantity 2.
  const product = form.getByRole('combobox', { name: 'Product' });
  await expect(product.locator('option')).not.toHaveCount(0);
  const first = ((await product.locator('option').nth(0).textContent()) ?? '').split(' - ')[0];
  const second = ((await product.locator('option').nth(1).textContent()) ?? '').split(' - ')[0];
  await form.getByRole('button', { name: 'Add product' }).click();
  await form.getByRole('button', { name: 'Add product' }).click();
  await expect(form.getByLabel(`${first} quantity`)).toHaveValue('2');
  await product.selectOption({ index: 1 });
  await form.getByRole('button', { name: 'Add product' }).click();

  // Prices whose sum binary floating point gets wrong: 2 × 1000.10 + 499.95 − 100.05.
  await form.getByLabel(`${first} unit price`).fill('1000.10');
  await form.getByLabel(`${second} unit price`).fill('499.95');
  await form.getByLabel('Discount').fill('100.05');
  await form.getByLabel('Internal note').fill('M-Pesa ref QJK4X7T2LM expected on delivery.');
  await form.getByRole('button', { name: 'Save order' }).click();

  await expect(page).toHaveURL(/#\/app\/orders\/[^/?]+$/);
  const heading = page
    .getByRole('main')
    .getByRole('heading', { level: 1, name: /^ORD-\d{4}-\d{6}$/ });
  await expect(heading).toBeVisible();
  const number = (await heading.textContent()) ?? '';
  const totals = page.getByRole('group', { name: 'Totals' });
  await expect(totals).toContainText('2,500.15');
  await expect(totals).toContainText('−');
  await expect(totals).toContainText('100.05');
  await expect(totals).toContainText('2,400.10');
  await expect(page.getByRole('heading', { name: 'Line items (2)' })).toBeVisible();
  // The internal note is a note, never the customer's.
  const notes = page.getByRole('list', { name: 'Order notes' });
  await expect(notes).toContainText('M-Pesa ref QJK4X7T2LM');

  // Paid and shipped, each at once.
  const summary = page.getByRole('complementary', { name: 'Order summary' });
  await summary.getByLabel('Payment status').selectOption('paid');
  await expect(summary.getByLabel('Payment status')).toHaveValue('paid');
  await summary.getByLabel('Fulfillment status').selectOption('shipped');
  await expect(summary.getByLabel('Fulfillment status')).toHaveValue('shipped');

  // A note added on the page, still there after a reload, with everything else.
  const note = 'Customer asked for delivery after 5 pm.';
  await page.getByLabel('Add an internal order note').fill(note);
  await page.getByRole('button', { name: 'Add note' }).click();
  await expect(notes).toContainText(note);
  await page.reload();
  await expect(notes).toContainText(note);
  await expect(summary.getByLabel('Payment status')).toHaveValue('paid');
  await expect(summary.getByLabel('Fulfillment status')).toHaveValue('shipped');
  await expect(page.getByRole('group', { name: 'Totals' })).toContainText('2,400.10');

  // Found by the list's filters, which live in the address.
  await page.goto('/#/app/orders?payment=paid&date=today');
  await expect(page.getByLabel('Payment')).toHaveValue('paid');
  await expect(page.getByLabel('Date')).toHaveValue('today');
  await expect(table(page).getByRole('button', { name: number })).toBeVisible();
  await page.getByLabel('Search orders').fill(number);
  await expect(page).toHaveURL(new RegExp(`[?&]q=${number}(&|$)`));
  await expect(page.getByText('1 order', { exact: true })).toBeVisible();
  await page.getByLabel('Payment').selectOption('unpaid');
  await expect(page).toHaveURL(/[?&]payment=unpaid(&|$)/);
  await expect(page.getByText('No search results')).toBeVisible();

  // The customer's profile lists it.
  await page.goBack();
  await table(page).getByRole('button', { name: number }).click();
  await page
    .getByRole('complementary', { name: 'Order summary' })
    .getByRole('link')
    .first()
    .click();
  await expect(page).toHaveURL(/#\/app\/customers\/[^/?]+$/);
  await expect(page.getByRole('heading', { name: customerName }).first()).toBeVisible();
  await expect(page.getByText(number)).toBeVisible();
});

test('an agent is offered no way to cancel an order', async ({ page }) => {
  await signIn(page, demo.agent);
  await page.goto('/#/app/orders');
  await expect(count(page)).toBeVisible();
  await table(page).locator('tbody tr').first().getByRole('button', { name: /^ORD-/ }).click();
  await expect(page.getByRole('complementary', { name: 'Order summary' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Cancel order' })).toHaveCount(0);
  const statuses = await page.getByLabel('Order status').locator('option').allTextContents();
  expect(statuses).not.toContain('cancelled');
});
