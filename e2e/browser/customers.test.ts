// The customer screens against the real local service and its demo organization, as the
// demo owner works them: the list's state in the address, and a customer's whole life.
import type { Locator, Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

const table = (page: Page) => page.getByRole('table', { name: 'Customers' });
const bodyRows = (page: Page) => table(page).locator('tbody tr');

/** The list name of each row, top to bottom. */
async function names(page: Page): Promise<string[]> {
  return bodyRows(page)
    .locator('td button span.block:first-child')
    .allTextContents()
    .then((texts) => texts.map((text) => text.trim()));
}

/** The total the toolbar shows; NaN while a load runs. */
async function count(page: Page): Promise<number> {
  const text = await page.getByText(/^(\d+ customers?|Loading…)$/).textContent();
  return Number(/^(\d+) customers?$/.exec(text ?? '')?.[1]);
}

async function loaded(page: Page) {
  await expect(page.getByText(/^\d+ customers?$/)).toBeVisible();
}

const statusCells = (page: Page): Locator => bodyRows(page).locator('td:nth-child(3)');
const sortByName = (page: Page) =>
  page.getByRole('columnheader', { name: /Customer/ }).getByRole('button');
const notes = (page: Page) => page.getByRole('list', { name: 'Notes' });
const backToList = (page: Page) =>
  page.getByRole('main').getByRole('link', { name: 'Customers', exact: true });

test('search, filter, page and sort live in the address, back and forward included', async ({
  page,
}) => {
  await signIn(page);
  await page.goto('/#/app/customers');
  await expect(
    page.getByRole('main').getByRole('heading', { name: 'Customers', level: 1 }),
  ).toBeVisible();
  await loaded(page);
  const everyone = await count(page);
  // A few hundred demo customers, eight to a page.
  expect(everyone).toBeGreaterThan(100);
  await expect(bodyRows(page)).toHaveCount(8);
  const firstPage = await names(page);

  // Paging.
  await page.getByRole('button', { name: 'Next page' }).click();
  await expect(page).toHaveURL(/[?&]page=1(&|$)/);
  await expect(table(page).getByText(firstPage[0] ?? '', { exact: true })).toHaveCount(0);
  const secondPage = await names(page);
  expect(secondPage).toHaveLength(8);

  // Sorting by name, both ways.
  await sortByName(page).click();
  await expect(page).toHaveURL(/[?&]sort=name(&|$)/);
  await expect(page.getByRole('columnheader', { name: /Customer/ })).toHaveAttribute(
    'aria-sort',
    'ascending',
  );
  await expect(page).not.toHaveURL(/[?&]page=/);
  await loaded(page);
  const ascending = await names(page);
  expect(ascending.map((n) => n.toLowerCase())).toEqual(
    [...ascending].map((n) => n.toLowerCase()).sort((a, b) => a.localeCompare(b)),
  );
  await sortByName(page).click();
  await expect(page).toHaveURL(/[?&]sort=-name(&|$)/);
  await expect.poll(async () => (await names(page))[0]).not.toBe(ascending[0]);

  // Filtering by status: every row carries it, and the total shrinks.
  await page.getByLabel('Status').selectOption('vip');
  await expect(page).toHaveURL(/[?&]status=vip(&|$)/);
  await expect(statusCells(page).first()).toHaveText('VIP');
  await expect.poll(() => count(page)).toBeLessThan(everyone);
  const vips = await count(page);
  expect(vips).toBeGreaterThan(0);
  for (const cell of await statusCells(page).all()) await expect(cell).toHaveText('VIP');

  // Searching within it for one of the rows shown.
  const someone = (await names(page))[0] ?? '';
  const firstWord = someone.split(' ')[0] ?? someone;
  await page.getByLabel('Search customers', { exact: true }).fill(firstWord);
  await expect(page).toHaveURL(new RegExp(`[?&]q=${encodeURIComponent(firstWord)}(&|$)`));
  await expect(table(page).getByText(someone, { exact: true }).first()).toBeVisible();
  await expect.poll(() => count(page)).toBeLessThanOrEqual(vips);

  // Back: the search goes, the filter stays; back again: no filter; forward restores both.
  await page.goBack();
  await expect(page).not.toHaveURL(/[?&]q=/);
  await expect(page.getByLabel('Search customers', { exact: true })).toHaveValue('');
  await expect(page.getByLabel('Status')).toHaveValue('vip');
  await expect.poll(() => count(page)).toBe(vips);

  await page.goBack();
  await expect(page).not.toHaveURL(/[?&]status=/);
  await expect(page.getByLabel('Status')).toHaveValue('');
  await expect.poll(() => count(page)).toBe(everyone);

  await page.goForward();
  await page.goForward();
  await expect(page.getByLabel('Search customers', { exact: true })).toHaveValue(firstWord);
  await expect(page.getByLabel('Status')).toHaveValue('vip');
  await expect(table(page).getByText(someone, { exact: true }).first()).toBeVisible();

  // A reload keeps the view too.
  await page.reload();
  await expect(page.getByLabel('Search customers', { exact: true })).toHaveValue(firstWord);
  await expect(table(page).getByText(someone, { exact: true }).first()).toBeVisible();

  // Nothing matching: the empty state says why and offers the way out.
  await page.getByLabel('Search customers', { exact: true }).fill('zz-nobody-by-this-name');
  await expect(page.getByText('No search results')).toBeVisible();
  await page.getByRole('row').getByRole('button', { name: 'Clear all filters' }).click();
  await expect(page).not.toHaveURL(/[?&](q|status)=/);
  await expect.poll(() => count(page)).toBe(everyone);
});

test('a customer is created, edited, noted, archived and restored', async ({ page }) => {
  await signIn(page);
  await page.goto('/#/app/customers');
  await loaded(page);

  // A number no demo customer has.
  const suffix = String(Date.now()).slice(-6);
  const phone = `+254 799 ${suffix.slice(0, 3)} ${suffix.slice(3)}`;

  await page.getByRole('button', { name: 'Create customer' }).first().click();
  const form = page.getByRole('dialog', { name: 'Create customer' });
  await form.getByLabel(/^First name/).fill('Zawadi');
  await form.getByLabel(/^Last name/).fill('Mutua');
  await form.getByLabel(/^Phone/).fill(phone);
  await form.getByLabel('Email').fill('zawadi.mutua@example.co.ke');
  await form.getByLabel('Custom field 1 value').fill('Machakos');
  await form.getByRole('button', { name: 'Save customer' }).click();

  // Creating opens the new profile.
  await expect(page).toHaveURL(/#\/app\/customers\/[^/?]+$/);
  await expect(page.getByRole('heading', { level: 1, name: 'Zawadi Mutua' })).toBeVisible();
  await expect(page.getByText('zawadi.mutua@example.co.ke')).toBeVisible();

  // Edit.
  await page.getByRole('button', { name: 'Edit customer' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit customer' });
  await edit.getByLabel(/^First name/).fill('Zawadi Wanjiru Mutua');
  await edit.getByLabel('Status').selectOption('vip');
  await expect(edit.getByLabel('Custom field 1 value')).toHaveValue('Machakos');
  await edit.getByRole('button', { name: 'Add field' }).click();
  await edit.getByLabel('Custom field 2 label').fill('Preferred delivery');
  await edit.getByLabel('Custom field 2 value').fill('Saturday mornings');
  await edit.getByRole('button', { name: 'Save customer' }).click();
  await expect(edit).toBeHidden();
  await expect(page.getByRole('heading', { level: 1, name: 'Zawadi Wanjiru Mutua' })).toBeVisible();

  // A note.
  const note = page.getByRole('textbox', { name: 'Add a customer note' });
  await note.fill('Prefers delivery to Westlands after 5 pm.');
  await page.getByRole('button', { name: 'Add note' }).click();
  await expect(notes(page).getByText('Prefers delivery to Westlands after 5 pm.')).toBeVisible();
  await expect(note).toHaveValue('');

  // The edit reached the service: a fresh read shows it.
  await page.reload();
  await expect(page.getByRole('heading', { level: 1, name: 'Zawadi Wanjiru Mutua' })).toBeVisible();
  await expect(page.getByText('VIP', { exact: true }).first()).toBeVisible();
  await expect(notes(page).getByText('Prefers delivery to Westlands after 5 pm.')).toBeVisible();
  const fields = page.getByRole('definition');
  await expect(fields.getByText('Machakos', { exact: true })).toBeVisible();
  await expect(fields.getByText('Saturday mornings', { exact: true })).toBeVisible();

  // Archive, then restore.
  await page.getByRole('button', { name: 'Archive customer' }).click();
  const archive = page.getByRole('dialog', { name: 'Archive Zawadi Wanjiru Mutua?' });
  await archive.getByRole('button', { name: 'Archive' }).click();
  await expect(archive).toBeHidden();
  await expect(page.getByRole('button', { name: 'Restore customer' })).toBeVisible();
  await expect(page.getByText('Archived', { exact: true }).first()).toBeVisible();

  // Archived customers leave the active list, and come back with "Include archived".
  await backToList(page).click();
  await page.getByLabel('Search customers', { exact: true }).fill('Zawadi Wanjiru');
  await expect(page.getByText('No search results')).toBeVisible();
  // The box follows the address, which the router updates a moment after the click.
  await page.getByLabel('Include archived').click();
  await expect(page.getByLabel('Include archived')).toBeChecked();
  await expect(table(page).getByText('Zawadi Wanjiru Mutua')).toBeVisible();
  await table(page).getByText('Zawadi Wanjiru Mutua').click();

  await page.getByRole('button', { name: 'Restore customer' }).click();
  const restore = page.getByRole('dialog', { name: 'Restore Zawadi Wanjiru Mutua?' });
  await restore.getByRole('button', { name: 'Restore' }).click();
  await expect(restore).toBeHidden();
  await expect(page.getByRole('button', { name: 'Archive customer' })).toBeVisible();

  // Back in the active list, once it has drawn from its address.
  await backToList(page).click();
  await expect(table(page).getByText('Zawadi Wanjiru Mutua')).toBeVisible();
  await page.getByLabel('Include archived').click();
  await expect(page.getByLabel('Include archived')).not.toBeChecked();
  await expect(table(page).getByText('Zawadi Wanjiru Mutua')).toBeVisible();
});
