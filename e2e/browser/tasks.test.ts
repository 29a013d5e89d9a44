// The Tasks screen against the real local service and its demo organization: a task due today
// is created, found under "Due today", completed and reopened; a viewer only reads.
import type { Page } from '@playwright/test';
import { demo } from '../support/demo';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

const table = (page: Page) => page.getByRole('table', { name: 'Tasks' });
const row = (page: Page, title: string) =>
  table(page).locator('tbody tr').filter({ hasText: title });

/** Today at noon in the browser's own time zone, as a date-and-time input takes it. */
async function todayAtNoon(page: Page): Promise<string> {
  return page.evaluate(() => {
    const now = new Date();
    const two = (n: number) => String(n).padStart(2, '0');
    return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}T12:00`;
  });
}

async function rowAction(page: Page, title: string, action: string) {
  await row(page, title).getByRole('button', { name: 'Row actions' }).click();
  await page.getByRole('menuitem', { name: action }).click();
}

test('a task due today is created, found under Due today, completed and reopened', async ({
  page,
}) => {
  await signIn(page);
  await page.goto('/#/app/tasks');
  await expect(
    page.getByRole('main').getByRole('heading', { name: 'Tasks', level: 1 }),
  ).toBeVisible();
  // The demo holds a few dozen tasks, more than one page of them.
  await expect(page.getByText(/^\d+ tasks$/)).toBeVisible();
  const before = Number((await page.getByText(/^\d+ tasks$/).textContent())?.split(' ')[0]);
  expect(before).toBeGreaterThan(20);

  const title = 'Call Amani about the sofa delivery';
  await page.getByRole('button', { name: 'Create task' }).first().click();
  const form = page.getByRole('form', { name: 'New task' });
  await expect(form.getByLabel('Title')).toBeFocused();
  await form.getByLabel('Title').fill(title);
  await form.getByLabel('Due date').fill(await todayAtNoon(page));
  await form.getByRole('button', { name: 'Create task' }).click();
  await expect(form).toHaveCount(0);
  await expect(row(page, title)).toBeVisible();

  // The service files it under today, in the person's own day.
  await page.getByLabel('Due', { exact: true }).selectOption('today');
  await expect(page).toHaveURL(/[?&]due=today(&|$)/);
  await expect(row(page, title)).toBeVisible();
  await page.getByLabel('Search tasks').fill('sofa delivery');
  await expect(page.getByText('1 task', { exact: true })).toBeVisible();

  await rowAction(page, title, 'Complete');
  await expect(row(page, title).getByLabel('Completed')).toBeVisible();
  await rowAction(page, title, 'Reopen');
  await expect(row(page, title).getByLabel('Open')).toBeVisible();

  // What was done stays done: a reload reads it back from the service.
  await page.reload();
  await expect(row(page, title)).toBeVisible();
  await expect(row(page, title).getByLabel('Open')).toBeVisible();
});

test('a viewer reads the tasks but cannot create, complete or reopen them', async ({ page }) => {
  await signIn(page, demo.viewer);
  await page.goto('/#/app/tasks');
  await expect(page.getByText(/^\d+ tasks$/)).toBeVisible();
  await expect(page.getByRole('button', { name: 'Create task' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Row actions' })).toHaveCount(0);
});
