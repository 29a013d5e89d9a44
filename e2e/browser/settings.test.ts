// The Settings workspace against the real local service, as the demo owner: business hours and
// appearance that outlive a reload and a new sign-in, and signing out every other session while
// this one carries on.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

const settings = async (page: Page, section: string) => {
  await page.goto(`/#/app/settings/${section}`);
  await expect(page.getByRole('main', { name: 'Settings workspace' })).toBeVisible();
};

const root = (page: Page) => page.locator('html');

test('business hours saved in one visit are there after a reload', async ({ page }) => {
  await signIn(page);
  await settings(page, 'business-hours');
  const opens = page.getByLabel('Monday opening time');
  const closes = page.getByLabel('Monday closing time');
  await expect(opens).toHaveValue('08:00');

  // Refused before it is sent: the service still holds the demo's hours.
  await opens.fill('19:00');
  await page.getByRole('button', { name: 'Save business hours' }).click();
  await expect(page.getByRole('alert')).toHaveText('Monday closes before it opens.');

  await opens.fill('07:30');
  await closes.fill('16:45');
  await page.getByRole('checkbox', { name: 'Sunday' }).click();
  await expect(page.getByLabel('Sunday opening time')).toBeEnabled();
  await page.getByRole('button', { name: 'Save business hours' }).click();
  await expect(page.getByText('Settings saved')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Save business hours' })).toBeDisabled();

  await page.reload();
  await expect(page.getByLabel('Monday opening time')).toHaveValue('07:30');
  await expect(page.getByLabel('Monday closing time')).toHaveValue('16:45');
  await expect(page.getByRole('checkbox', { name: 'Sunday' })).toBeChecked();
  await settings(page, 'overview');
  await expect(page.getByText('7 open days', { exact: true })).toBeVisible();
});

test('density and text size follow the account across a reload and a new sign-in', async ({
  page,
  browser,
  baseURL,
}) => {
  await signIn(page);
  await expect(root(page)).toHaveAttribute('data-density', 'comfortable');
  await expect(root(page)).toHaveAttribute('data-font-size', 'medium');
  await settings(page, 'appearance');
  await page.getByRole('checkbox', { name: 'Compact mode' }).click();
  await page.getByLabel('Text size').selectOption('large');
  await page.getByRole('button', { name: 'Save preferences' }).click();
  await expect(root(page)).toHaveAttribute('data-density', 'compact');
  await expect(root(page)).toHaveAttribute('data-font-size', 'large');
  expect(await root(page).evaluate((html) => getComputedStyle(html).fontSize)).toBe('16px');

  await page.reload();
  await expect(page.getByRole('main', { name: 'Settings workspace' })).toBeVisible();
  await expect(root(page)).toHaveAttribute('data-density', 'compact');
  await expect(root(page)).toHaveAttribute('data-font-size', 'large');
  await expect(page.getByRole('checkbox', { name: 'Compact mode' })).toBeChecked();

  // Another browser with nothing stored: the preferences come with the sign-in.
  const elsewhere = await browser.newContext({ baseURL });
  try {
    const fresh = await elsewhere.newPage();
    await signIn(fresh);
    await expect(root(fresh)).toHaveAttribute('data-density', 'compact');
    await expect(root(fresh)).toHaveAttribute('data-font-size', 'large');
    const rowHeight = await root(fresh).evaluate((html) =>
      getComputedStyle(html).getPropertyValue('--row-height').trim(),
    );
    expect(rowHeight).toBe('36px');
  } finally {
    await elsewhere.close();
  }
});

test('signing out every other session keeps this one and ends the others', async ({
  page,
  browser,
  baseURL,
}) => {
  const elsewhere = await browser.newContext({ baseURL });
  try {
    const other = await elsewhere.newPage();
    await signIn(other);
    await signIn(page);

    await settings(page, 'security');
    await page.getByRole('button', { name: 'Sign out all other sessions' }).click();
    const dialog = page.getByRole('dialog', { name: 'Sign out all other sessions' });
    await expect(dialog).toContainText('You stay signed in here.');
    await dialog.getByRole('button', { name: 'Sign out other sessions' }).click();
    await expect(page.getByText('Other sessions signed out')).toBeVisible();
    await expect(dialog).toHaveCount(0);

    // This window carries on, through its refresh cookie too.
    await page.reload();
    await expect(page.getByRole('main', { name: 'Settings workspace' })).toBeVisible();
    await expect(page).toHaveURL(/#\/app\/settings\/security$/);

    // The other one is asked to sign in again.
    await other.reload();
    await expect(other).toHaveURL(/#\/login$/);
  } finally {
    await elsewhere.close();
  }
});
