// Signs in through the sign-in page's labelled fields, as a person would, and waits for the
// workspace. The one place the browser tests know what the sign-in form looks like.
import { expect, type Page } from '@playwright/test';
import { demo } from './fixtures';

export async function signIn(page: Page, email: string = demo.owner): Promise<void> {
  await page.goto('/#/login');
  await page.getByLabel(/^(Work )?email$/i).fill(email);
  await page.getByLabel('Password', { exact: true }).fill(demo.password);
  const slug = page.getByRole('textbox', { name: /workspace/i });
  if (await slug.count()) await slug.fill(demo.slug);
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expect(page).toHaveURL(/#\/app(\/|$)/);
}
