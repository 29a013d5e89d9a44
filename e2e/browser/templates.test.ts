// Templates against the real local service and its demo organization: a template written in
// the editor with its live preview, kept by the service; and a customer whose 24-hour window has
// closed (the demo's James Mwangi) answered from a template, where free text is refused.
import type { Page } from '@playwright/test';
import { issueToken } from '../support/tokens';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

const main = (page: Page) => page.getByRole('main', { name: 'Templates workspace' });
const table = (page: Page) => page.getByRole('table', { name: 'Templates' });
const timeline = (page: Page) => page.getByLabel('Message timeline');

async function call(baseURL: string, token: string, method: string, path: string, body?: unknown) {
  return fetch(`${baseURL}/api/v1${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      Accept: 'application/json',
      'Content-Type': 'application/json',
    },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
}

test('a template with two variables, written with its preview and kept by the service', async ({
  page,
}) => {
  await signIn(page);
  await page.goto('/#/app/templates');
  await expect(main(page).getByRole('heading', { name: 'Templates', level: 1 })).toBeVisible();
  // The demo's templates are listed.
  await expect(table(page).locator('tbody tr').first()).toBeVisible();

  await page.getByRole('button', { name: 'New template' }).click();
  const editor = page.getByRole('dialog', { name: 'Create template' });
  await expect(editor.getByLabel(/^Template name/)).toBeFocused();
  const preview = editor.getByTestId('template-preview');
  await expect(preview).toHaveText('Template body preview appears here.');

  const body = 'Hi {{1}}, your order {{2}} is ready for pickup.\n<b>Karibu!</b>';
  await editor.getByLabel(/^Template name/).fill('Pickup ready (two variables)');
  await editor.getByLabel(/^Category/).selectOption('utility');
  await editor.getByLabel(/^Body/).fill(body);
  await editor.getByLabel('Variable names').fill('customer_name, order_number');
  // Shown as typed, markup as its characters, the line break kept.
  await expect(preview).toHaveText(body);
  expect(await preview.evaluate((element) => element.querySelector('b'))).toBeNull();
  const facts = editor.getByRole('region', { name: 'Template preview' });
  await expect(facts.locator('dd').nth(1)).toHaveText('2');
  await expect(facts.locator('dd').nth(2)).toHaveText('{{1}}, {{2}}');

  // The language rule, then a saved Active template.
  await editor.getByLabel(/^Language/).fill('en-ke');
  await editor.getByRole('button', { name: 'Create template' }).click();
  await expect(editor.getByRole('alert')).toHaveText(
    'Language must use a supported code such as en or en-KE.',
  );
  await editor.getByLabel(/^Language/).fill('en-KE');
  await editor.getByLabel('Internal status').selectOption({ label: 'Active' });
  await editor.getByRole('button', { name: 'Create template' }).click();
  await expect(editor).toBeHidden();

  const row = table(page).locator('tr', { hasText: 'Pickup ready (two variables)' });
  await expect(row).toContainText('2 vars');
  await expect(row).toContainText('Active');
  await expect(row).toContainText('EN-KE');

  // Kept by the service: found again after a reload through the address's filters.
  await page.goto('/#/app/templates?status=approved_mock&q=two+variables');
  await page.reload();
  await expect(table(page).locator('tbody tr')).toHaveCount(1);
  await expect(table(page).locator('tbody tr')).toContainText('Pickup ready (two variables)');
  await page.getByRole('button', { name: 'Edit Pickup ready (two variables)' }).click();
  await expect(
    page.getByRole('dialog', { name: 'Edit template' }).getByTestId('template-preview'),
  ).toHaveText(body);
});

test('outside the 24-hour window free text is refused and a template reply goes out', async ({
  page,
  service,
}) => {
  const token = await issueToken(service.baseURL);
  const created = await call(service.baseURL, token, 'POST', '/templates', {
    name: 'Pickup reminder',
    body: 'Hi {{1}}, your {{item}} is waiting at our Westlands showroom.',
    variables: ['item'],
    category: 'utility',
    language: 'en',
    status: 'approved_mock',
  });
  expect(created.status).toBe(201);
  const listed = await call(service.baseURL, token, 'GET', '/conversations?limit=100');
  const conversations = (
    (await listed.json()) as {
      items: { id: string; customer_display_name: string }[];
    }
  ).items;
  const james = conversations.find((c) => c.customer_display_name === 'James Mwangi');
  expect(james).toBeDefined();
  const id = james?.id ?? '';

  await signIn(page);
  await page.goto(`/#/app/inbox/${id}`);
  await expect(page.getByText('Window closed — reply with a template')).toBeVisible();

  // Free text cannot go out, from the composer or past it.
  await page.getByLabel('Write a WhatsApp reply').fill('Your sofa is ready.');
  await expect(page.getByRole('button', { name: 'Send reply' })).toBeDisabled();
  const refused = await call(service.baseURL, token, 'POST', `/conversations/${id}/messages`, {
    body: 'Your sofa is ready.',
    message_type: 'text',
  });
  expect(refused.status).toBe(422);

  await page.getByRole('button', { name: 'Reply with a template' }).click();
  const panel = page.getByRole('group', { name: 'Reply with a template' });
  const chooser = panel.getByLabel(/^Template/);
  await expect(chooser).toBeFocused();
  await chooser.selectOption({ label: 'Pickup reminder (EN)' });
  await panel.getByLabel(/^\{\{1\}\}/).fill('James');
  await panel.getByRole('button', { name: 'Send template' }).click();
  await expect(panel.getByRole('alert')).toHaveText('Fill in {{item}}.');
  await panel.getByLabel(/^\{\{item\}\}/).fill('grey sofa');
  const sent = 'Hi James, your grey sofa is waiting at our Westlands showroom.';
  await expect(panel.getByRole('region', { name: 'Template reply preview' })).toContainText(sent);
  await page.keyboard.press('Enter');

  await expect(panel).toBeHidden();
  await expect(timeline(page).getByText(sent)).toBeVisible();
  await page.reload();
  await expect(timeline(page).getByText(sent)).toBeVisible();
});
