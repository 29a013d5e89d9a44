// A new user's first minutes against the real local service: sign-in guard, sign-in,
// restore through the refresh cookie on reload, and sign-out.
import { demo } from '../support/demo';
import { expect, test } from './fixtures';

test('the workspace asks for sign-in, survives a reload and ends at sign-out', async ({ page }) => {
  await page.goto('/#/app/orders');
  await expect(page).toHaveURL(/#\/login$/);

  await page.getByLabel('Work email').fill(demo.owner);
  await page.getByLabel('Password').fill(demo.password);
  await page.getByRole('button', { name: 'Sign in to a specific workspace' }).click();
  await page.getByLabel('Workspace URL').fill(demo.slug);
  await expect(page.getByLabel('Keep me signed in on this device')).toBeChecked();
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await expect(page).toHaveURL(/#\/app\/dashboard$/);
  await page.getByRole('button', { name: 'Close setup guide' }).click();
  const user = page.getByRole('button', { name: `User menu for ${demo.ownerName}` });
  await expect(user).toContainText('Owner');

  await page.goto('/#/app/orders');
  await expect(page.getByRole('main', { name: 'Orders workspace' })).toBeVisible();

  // The reload must restore before anything is drawn: the sign-in page never flashes.
  await page.addInitScript(() => {
    new MutationObserver(() => {
      if (document.querySelector('[role="dialog"]')) sessionStorage.setItem('saw-sign-in', '1');
    }).observe(document, { childList: true, subtree: true });
  });
  await page.reload();
  await expect(page.getByRole('main', { name: 'Orders workspace' })).toBeVisible();
  await expect(page).toHaveURL(/#\/app\/orders$/);
  await expect(user).toContainText('Owner');
  expect(await page.evaluate(() => sessionStorage.getItem('saw-sign-in'))).toBeNull();

  await user.click();
  await page.getByRole('menuitem', { name: 'Log out' }).click();
  await expect(page).toHaveURL(/#\/login$/);
  await expect(page.getByText(demo.ownerName)).toHaveCount(0);

  // The refresh cookie went with the sign-out: a reload stays signed out.
  await page.goto('/#/app/orders');
  await page.reload();
  await expect(page).toHaveURL(/#\/login$/);
  await expect(page.getByRole('dialog', { name: 'Sign in to your workspace' })).toBeVisible();
});

test('a wrong password is explained and nothing opens', async ({ page }) => {
  await page.goto('/#/login');
  await page.getByLabel('Work email').fill(demo.agent);
  await page.getByLabel('Password').fill('not-the-password');
  await page.getByRole('button', { name: 'Sign in to a specific workspace' }).click();
  await page.getByLabel('Workspace URL').fill(demo.slug);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();

  await expect(page.getByRole('alert')).toHaveText(
    "That email or password didn't match. Please try again.",
  );
  await expect(page.getByLabel('Password')).toHaveValue('');
  await expect(page).toHaveURL(/#\/login$/);
});
