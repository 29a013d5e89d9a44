// Catalogues against the real local service and its demo organization: a catalogue built with
// the form's product choices, a third product added on the detail and moved up, the order kept
// across a reload, then archived and restored.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

/** The member names in the detail's order, read from their Move up buttons. */
async function members(page: Page): Promise<string[]> {
  const labels = await page
    .getByRole('list', { name: 'Catalogue products' })
    .getByRole('button', { name: /^Move .+ up$/ })
    .evaluateAll((buttons) => buttons.map((button) => button.getAttribute('aria-label') ?? ''));
  return labels.map((label) => label.replace(/^Move (.+) up$/, '$1'));
}

test('a catalogue built from the form, grown and reordered on the detail, archived and restored', async ({
  page,
}) => {
  await signIn(page);
  await page.goto('/#/app/catalogues');
  await expect(
    page.getByRole('main').getByRole('heading', { name: 'Catalogues', level: 1 }),
  ).toBeVisible();
  await expect(page.getByText(/^\d+ catalogues?$/)).toBeVisible();

  await page.getByRole('button', { name: 'Create catalogue' }).first().click();
  const form = page.getByRole('dialog', { name: 'Create catalogue' });
  await form.getByRole('textbox', { name: /^Name/ }).fill('Showroom Picks');
  await form.getByLabel('Description').fill('What the Westlands showroom has on the floor.');
  await form.getByLabel('Status').selectOption('active');
  const choices = form.locator('fieldset li');
  await expect(choices.nth(2)).toBeVisible();
  // Checked second one first: the catalogue keeps the order of choosing.
  const first = ((await choices.nth(1).textContent()) ?? '').trim();
  const second = ((await choices.nth(0).textContent()) ?? '').trim();
  await form.getByRole('checkbox', { name: first, exact: true }).check();
  await form.getByRole('checkbox', { name: second, exact: true }).check();
  await form.getByRole('button', { name: 'Save catalogue' }).click();

  await expect(page).toHaveURL(/#\/app\/catalogues\/[^/?]+$/);
  await expect(page.getByRole('heading', { level: 1, name: 'Showroom Picks' })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Products (2)' })).toBeVisible();
  expect(await members(page)).toEqual([first, second]);

  // A third from the detail's select, which offers only products not yet included.
  const add = page.getByRole('combobox', { name: 'Add product' });
  const third = ((await add.locator('option:checked').textContent()) ?? '').trim();
  expect([first, second]).not.toContain(third);
  await page.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Products (3)' })).toBeVisible();
  expect(await members(page)).toEqual([first, second, third]);
  await expect(page.getByRole('button', { name: `Move ${third} down` })).toBeDisabled();
  await expect(page.getByRole('button', { name: `Move ${first} up` })).toBeDisabled();

  // Every move button is disabled while a move is saved, so the order itself is awaited.
  await page.getByRole('button', { name: `Move ${third} up` }).click();
  await expect.poll(() => members(page)).toEqual([first, third, second]);
  await expect(page.getByRole('button', { name: `Move ${second} down` })).toBeDisabled();
  await expect(page.getByRole('button', { name: `Move ${third} up` })).toBeEnabled();

  // The order is the service's: it stays across a reload.
  await page.reload();
  await expect(page.getByRole('heading', { name: 'Products (3)' })).toBeVisible();
  expect(await members(page)).toEqual([first, third, second]);

  await page.getByRole('button', { name: 'Archive', exact: true }).click();
  const archive = page.getByRole('dialog', { name: 'Archive catalogue' });
  await archive.getByRole('button', { name: 'Archive catalogue' }).click();
  await expect(archive).toBeHidden();
  const summary = page.getByRole('complementary', { name: 'Catalogue summary' });
  await expect(summary.getByText('Archived')).toBeVisible();

  await page.getByRole('button', { name: 'Restore', exact: true }).click();
  const restore = page.getByRole('dialog', { name: 'Restore catalogue' });
  await restore.getByRole('button', { name: 'Restore catalogue' }).click();
  await expect(restore).toBeHidden();
  await expect(summary.getByText('Active')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Archive', exact: true })).toBeVisible();

  // The list counts its members.
  await page.getByRole('link', { name: 'Catalogues' }).first().click();
  await page.getByLabel('Search catalogues').fill('Showroom');
  await expect(page.getByText('1 catalogue', { exact: true })).toBeVisible();
  const row = page
    .getByRole('table', { name: 'Catalogues table' })
    .locator('tbody tr', { hasText: 'Showroom Picks' });
  await expect(row.getByText('3 products')).toBeVisible();
});
