// Signing in the way a person does, through the sign-in page. Kept in one place so that a
// change to that page is one change here for every browser test.
import type { Page } from '@playwright/test';
import { demo } from '../support/demo';
import { expect } from './fixtures';

export async function signIn(
  page: Page,
  email: string = demo.owner,
  password = demo.password,
): Promise<void> {
  await page.goto('/#/login');
  // The setup guide greets the first e-mail sign-in of a run (a page session): whether it will
  // come is known before signing in, so it is waited for rather than raced.
  const guideDue = await page.evaluate(() => window.sessionStorage.getItem('og_shown') === null);
  await page.getByLabel('Work email').fill(email);
  await page.getByLabel('Password').fill(password);
  await page.getByRole('button', { name: 'Sign in to a specific workspace' }).click();
  await page.getByLabel('Workspace URL').fill(demo.slug);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await expect(page).toHaveURL(/#\/app\//);
  // A person on an errand closes the guide.
  if (guideDue) await page.getByRole('button', { name: 'Close setup guide' }).click();
  await expect(page.getByRole('main')).toBeVisible();
}
