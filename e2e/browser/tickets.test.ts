// Tickets against the real local service and its demo organization: a ticket's whole life as
// the demo owner works it, what an agent may not do, and the list with its filters.
import type { Page } from '@playwright/test';
import { demo } from '../support/demo';
import { issueToken } from '../support/tokens';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

const table = (page: Page) => page.getByRole('table', { name: 'Tickets' });
const transition = (page: Page) => page.getByLabel('Status transition');

/** The next statuses the transition control offers, by label. */
async function offered(page: Page): Promise<string[]> {
  const labels = await transition(page).locator('option').allTextContents();
  return labels.filter((label) => label !== 'Choose next status');
}

async function moveTo(page: Page, label: string) {
  await transition(page).selectOption({ label });
  await expect(page.getByRole('main').getByText(label, { exact: true }).first()).toBeVisible();
}

test("a ticket's life: created for a customer, worked through its statuses, noted, assigned", async ({
  page,
  service,
}) => {
  await signIn(page);
  await page.goto('/#/app/tickets');
  await expect(
    page.getByRole('main').getByRole('heading', { name: 'Tickets', level: 1 }),
  ).toBeVisible();
  await expect(page.getByText(/^\d+ tickets$/)).toBeVisible();

  // Created from the list for a demo customer found by typing.
  await page.getByRole('button', { name: 'New ticket' }).first().click();
  const form = page.getByRole('form', { name: 'New ticket' });
  await expect(form.getByLabel('Title')).toBeFocused();
  const title = 'Rug delivered in the wrong colour';
  await form.getByLabel('Title').fill(title);
  await form.getByLabel('Description').fill('Ordered grey, received beige.');
  await form.getByLabel('Find a customer').fill('a');
  const customer = form.getByRole('combobox', { name: /^Customer/ });
  await expect(customer.locator('option')).not.toHaveCount(1);
  const choice = (await customer.locator('option').nth(1).textContent()) ?? '';
  const customerName = choice.split(' — ')[0] ?? '';
  await customer.selectOption({ index: 1 });
  await form.getByLabel('Priority').selectOption('high');
  await form.getByLabel('Category').selectOption('delivery_issue');
  await form.getByRole('button', { name: 'Create ticket' }).click();

  // The new ticket's page opens, read from the service.
  await expect(page).toHaveURL(/#\/app\/tickets\/[^/?]+$/);
  const heading = page.getByRole('main').getByRole('heading', { level: 1, name: /^TKT-\d{6,}$/ });
  await expect(heading).toBeVisible();
  const number = (await heading.textContent()) ?? '';
  await expect(page.getByText('Ordered grey, received beige.')).toBeVisible();
  await expect(page.getByText('High priority').first()).toBeVisible();

  // The workflow: the control offers only the legal next statuses.
  expect(await offered(page)).toEqual(['In progress', 'Resolved']);
  await moveTo(page, 'In progress');
  expect(await offered(page)).toEqual(['Waiting on customer', 'Resolved']);
  await moveTo(page, 'Resolved');
  expect(await offered(page)).toEqual(['Closed', 'Reopened']);
  await page.getByRole('button', { name: 'Reopen' }).click();
  await expect(page.getByRole('button', { name: 'Resolve' })).toBeVisible();
  // A reopened ticket cannot be closed: not offered, and refused by the service if asked.
  expect(await offered(page)).toEqual(['In progress', 'Resolved']);
  const id = /tickets\/([^/?]+)$/.exec(page.url())?.[1] ?? '';
  const refused = await fetch(`${service.baseURL}/api/v1/tickets/${id}/status`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/json',
      Authorization: `Bearer ${await issueToken(service.baseURL)}`,
    },
    body: JSON.stringify({ status: 'closed' }),
  });
  expect(refused.status).toBe(409);
  await expect(page.getByText('Reopened', { exact: true }).first()).toBeVisible();
  await page.getByRole('button', { name: 'Resolve' }).click();
  await expect(page.getByRole('button', { name: 'Close' })).toBeVisible();
  await page.getByRole('button', { name: 'Close' }).click();
  await expect(page.getByRole('button', { name: 'Reopen' })).toBeVisible();
  expect(await offered(page)).toEqual(['Reopened']);

  // An internal note, kept by the service.
  const note = 'Customer sent a photo; courier to collect on Friday.';
  await page.getByLabel('Internal ticket note').fill(note);
  await page.getByRole('button', { name: 'Add note' }).click();
  // The field empties first, so the note's text is then found only where it was saved.
  await expect(page.getByLabel('Internal ticket note')).toHaveValue('');
  await expect(page.getByText(note)).toBeVisible();

  // Assigned to the signed-in person.
  await page.getByRole('button', { name: 'Assign to me' }).click();
  await expect(page.getByLabel('Assigned agent').locator('option:checked')).toHaveText(
    demo.ownerName,
  );

  // Everything above survives a reload.
  await page.reload();
  await expect(page.getByText(note)).toBeVisible();
  await expect(page.getByLabel('Assigned agent').locator('option:checked')).toHaveText(
    demo.ownerName,
  );
  await expect(page.getByText('Status changed', { exact: false }).first()).toBeVisible();

  // The customer's profile lists it.
  await page.getByRole('link', { name: 'Open customer' }).click();
  await expect(page).toHaveURL(/#\/app\/customers\/[^/?]+$/);
  await expect(page.getByRole('heading', { name: customerName }).first()).toBeVisible();
  await expect(page.getByText(`${number}: ${title}`)).toBeVisible();
});

test('an agent may resolve and reopen but is never offered closing', async ({ page }) => {
  await signIn(page, demo.agent);
  await page.goto('/#/app/tickets');
  await page.getByLabel('Status', { exact: true }).selectOption('resolved');
  await expect(page).toHaveURL(/[?&]status=resolved(&|$)/);
  const first = table(page).locator('tbody tr').first();
  await expect(first).toContainText('Resolved');
  await first.getByRole('button', { name: /^TKT-/ }).click();
  await expect(page.getByRole('button', { name: 'Reopen' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Close' })).toHaveCount(0);
  expect(await offered(page)).toEqual(['Reopened']);
});

test('the list pages through every ticket and filters in the service', async ({ page }) => {
  await signIn(page, demo.viewer);
  await page.goto('/#/app/tickets');
  const count = page.getByText(/^\d+ tickets?$/);
  await expect(count).toBeVisible();
  const all = Number((await count.textContent())?.split(' ')[0]);
  await expect(page.getByRole('button', { name: 'New ticket' })).toHaveCount(0);

  await page.getByLabel('Priority').selectOption('urgent');
  await expect(page).toHaveURL(/[?&]priority=urgent(&|$)/);
  await expect
    .poll(async () => Number((await count.textContent())?.split(' ')[0]))
    .toBeLessThan(all);
  for (const cell of await table(page).locator('tbody tr').all()) {
    await expect(cell).toContainText('Urgent');
  }
  // Overdue tickets are marked in the list.
  await page.getByRole('button', { name: 'Clear all filters' }).first().click();
  await expect(table(page).getByRole('img', { name: 'Overdue' }).first()).toBeVisible();
});
