// Roles against the real service with the demo organization: the owner makes a role on the
// Roles screens, it persists, and a member given it sees exactly the screens it grants.
import type { Page } from '@playwright/test';
import { demo } from '../support/demo';
import { issueToken } from '../support/tokens';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

const sidebar = (page: Page) =>
  page.getByRole('navigation', { name: 'Authenticated CRM navigation' });

/** Ticks one key's box in the matrix, found by its group and its label. */
async function tick(page: Page, group: string, label: string) {
  await page
    .getByRole('group', { name: group, exact: true })
    .getByRole('checkbox', { name: label, exact: true })
    .click();
}

test('a role made on screen persists, and its holder sees exactly the screens it grants', async ({
  page,
  browser,
  request,
  service,
}) => {
  test.setTimeout(120_000);
  await signIn(page);
  await page.goto('/#/app/roles');
  await expect(page.getByRole('heading', { name: 'Roles and permissions' })).toBeVisible();

  await page.getByRole('button', { name: 'Create role' }).first().click();
  const editor = page.getByRole('dialog', { name: 'Create role' });
  await editor.getByLabel('Role name').fill('Stock desk');
  await editor.getByLabel('Description').fill('Keeps orders and stock moving.');
  await tick(page, 'Orders', 'View');
  await tick(page, 'Products', 'View');
  await expect(editor.getByRole('heading', { name: 'Permissions (2)' })).toBeVisible();
  await editor.getByRole('button', { name: 'Save role' }).click();
  await expect(editor).toBeHidden();
  await expect(page.getByRole('status').filter({ hasText: 'Role created' })).toBeVisible();

  // The detail adds a key and saves it; the page read afresh shows both saves.
  await page
    .getByRole('table', { name: 'Roles table' })
    .getByRole('link', { name: 'Stock desk' })
    .click();
  await expect(page.getByRole('heading', { name: 'Stock desk', level: 1 })).toBeVisible();
  await tick(page, 'Tickets', 'View');
  await page.getByRole('button', { name: 'Save permissions' }).click();
  await expect(page.getByRole('button', { name: 'Save permissions' })).toBeHidden();
  await page.reload();
  await expect(page.getByRole('heading', { name: 'Effective permissions (3)' })).toBeVisible();
  await expect(
    page
      .getByRole('group', { name: 'Tickets', exact: true })
      .getByRole('checkbox', { name: 'View' }),
  ).toBeChecked();
  const roleId = decodeURIComponent(page.url().split('/app/roles/')[1] ?? '');

  // The member page's role change is another screen's; the service route does the same.
  const token = await issueToken(service.baseURL);
  const auth = { Authorization: `Bearer ${token}` };
  const team = (await (await request.get('/api/v1/team', { headers: auth })).json()) as {
    membership_id: string;
    email: string;
    role_id: string;
  }[];
  const viewer = team.find((member) => member.email === demo.viewer);
  expect(viewer).toBeDefined();
  const assigned = await request.post(`/api/v1/team/${viewer?.membership_id}/role`, {
    headers: auth,
    data: { role_id: roleId },
  });
  expect(assigned.status()).toBe(200);

  try {
    // The member, in a browser of their own.
    const context = await browser.newContext({ baseURL: service.baseURL });
    const theirs = await context.newPage();
    await signIn(theirs, demo.viewer);
    const expectOnly = async () => {
      await expect(sidebar(theirs).getByRole('link')).toHaveText([/Orders/, /Products/, /Tickets/]);
      await expect(
        theirs.getByRole('navigation', { name: 'Settings' }).getByRole('link'),
      ).toHaveCount(0);
    };
    await expectOnly();
    await theirs.reload();
    await expectOnly();
    await context.close();
  } finally {
    // The service is shared by the files after this one, which read as the demo viewer.
    const restored = await request.post(`/api/v1/team/${viewer?.membership_id}/role`, {
      headers: auth,
      data: { role_id: viewer?.role_id },
    });
    expect(restored.status()).toBe(200);
  }
});
