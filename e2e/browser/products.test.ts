// Products against the real local service and its demo organization: a product made with two
// variants, a variant's stock set and its movement in the history; two pages setting the same
// variant's stock, where the second is told to reload and neither change is lost; a delete.
import type { Page } from '@playwright/test';
import { demo } from '../support/demo';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

const NAME = 'Woven ottoman';
const STALE = 'This record was modified by another user. Reload the page and try again.';

const history = (page: Page) => page.getByRole('table', { name: 'Stock history' });

/** Sets a variant's stock through the detail's stock dialog, leaving the dialog open. */
async function setVariantStock(page: Page, variant: string, stock: string) {
  await page
    .getByRole('complementary', { name: 'Product summary' })
    .getByRole('button', { name: 'Update stock' })
    .click();
  const dialog = page.getByRole('dialog', { name: `Update stock — ${NAME}` });
  await dialog.getByLabel(/^Variant/).selectOption({ label: variant });
  await dialog.getByLabel(/^Stock quantity/).fill(stock);
  await dialog.getByRole('button', { name: 'Save stock' }).click();
  return dialog;
}

test.describe.configure({ mode: 'serial' });

let productPath = '';

test('a product with two variants, a stock change and its movement', async ({ page }) => {
  await signIn(page);
  await page.goto('/#/app/products');
  await expect(page.getByText(/^[\d,]+ products?$/)).toBeVisible();

  await page.getByRole('button', { name: 'Create product' }).first().click();
  const form = page.getByRole('dialog', { name: 'Create product' });
  await form.getByLabel(/^Name/).fill(NAME);
  await form.getByLabel(/^SKU/).fill('OTT-WOV');
  await form.getByLabel('Price').fill('8499.50');
  await form.getByLabel('Variant entry').fill('Sand|OTT-WOV-SD|8499.50|3');
  await form.getByRole('button', { name: 'Add variant' }).click();
  await form.getByLabel('Variant entry').fill('Charcoal|OTT-WOV-CH|8999|5');
  await form.getByRole('button', { name: 'Add variant' }).click();
  await expect(form.getByLabel('Stock')).toHaveValue('8');
  await form.getByRole('button', { name: 'Save product' }).click();

  await expect(page).toHaveURL(/#\/app\/products\/[^/?]+$/);
  productPath = new URL(page.url()).hash;
  await expect(page.getByRole('heading', { name: NAME, level: 1 })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Variants (2)' })).toBeVisible();
  const variants = page.getByRole('table', { name: 'Variants' });
  await expect(variants).toContainText('OTT-WOV-CH');
  await expect(variants).toContainText('8,999.00');
  await expect(page.getByRole('complementary', { name: 'Product summary' })).toContainText('8 low');

  const dialog = await setVariantStock(page, 'Sand', '7');
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('complementary', { name: 'Product summary' })).toContainText('12');
  const newest = history(page).locator('tbody tr').first();
  await expect(newest).toContainText('+4');
  await expect(newest).toContainText('3 → 7');
  await expect(newest).toContainText('Sand');
  await expect(newest).toContainText('manual adjustment');
  await expect(newest).toContainText(demo.ownerName);

  // A fraction is refused before it is sent.
  await page
    .getByRole('complementary', { name: 'Product summary' })
    .getByRole('button', { name: 'Update stock' })
    .click();
  const again = page.getByRole('dialog', { name: `Update stock — ${NAME}` });
  await again.getByLabel(/^Variant/).selectOption({ label: 'Sand' });
  await again.getByLabel(/^Stock quantity/).fill('2.5');
  await again.getByRole('button', { name: 'Save stock' }).click();
  await expect(again).toContainText('Stock is counted in whole units.');
  await again.getByRole('button', { name: 'Cancel' }).click();
});

test('two pages set the same variant: the second is told to reload, and nothing is lost', async ({
  page,
  browser,
  baseURL,
}) => {
  expect(productPath).not.toBe('');
  await signIn(page);
  const other = await browser.newContext({ baseURL });
  const second = await other.newPage();
  await signIn(second);
  for (const each of [page, second]) {
    await each.goto(`/${productPath}`);
    await expect(each.getByRole('heading', { name: NAME, level: 1 })).toBeVisible();
  }

  // The second page opens its dialog while Sand shows 7; the first sets it to 10 meanwhile.
  await second
    .getByRole('complementary', { name: 'Product summary' })
    .getByRole('button', { name: 'Update stock' })
    .click();
  const stale = second.getByRole('dialog', { name: `Update stock — ${NAME}` });
  await stale.getByLabel(/^Variant/).selectOption({ label: 'Sand' });
  await expect(stale).toContainText('Current stock: 7 units.');
  await stale.getByLabel(/^Stock quantity/).fill('2');

  const first = await setVariantStock(page, 'Sand', '10');
  await expect(first).toBeHidden();

  await stale.getByRole('button', { name: 'Save stock' }).click();
  await expect(stale).toContainText(STALE);
  await expect(stale).toBeVisible();
  await expect(stale).toContainText('Current stock: 10 units.');
  await expect(stale.getByLabel(/^Stock quantity/)).toHaveValue('2');
  // Seeing the stored figure, the person saves again on purpose.
  await stale.getByRole('button', { name: 'Save stock' }).click();
  await expect(stale).toBeHidden();

  await page.reload();
  const rows = history(page).locator('tbody tr');
  await expect(rows.nth(0)).toContainText('10 → 2');
  await expect(rows.nth(1)).toContainText('7 → 10');
  await expect(
    page.getByRole('table', { name: 'Variants' }).getByRole('row', { name: /Sand/ }),
  ).toContainText('2');
  await other.close();
});

test('deleting a product leaves its page and the list', async ({ page }) => {
  expect(productPath).not.toBe('');
  await signIn(page);
  await page.goto(`/${productPath}`);
  await expect(page.getByRole('heading', { name: NAME, level: 1 })).toBeVisible();
  await page.getByRole('button', { name: 'Delete', exact: true }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete product' });
  await confirm.getByRole('button', { name: 'Delete product' }).click();
  await expect(page).toHaveURL(/#\/app\/products$/);
  await page.getByLabel('Search products').fill('ottoman');
  await expect(page.getByText('No search results')).toBeVisible();
});
