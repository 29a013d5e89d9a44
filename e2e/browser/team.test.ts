// The team screens against the real local service and its demo organization, as the demo
// owner: an invited agent joins through the link in a browser of their own; a suspended
// member's open session stops and a reactivated one signs in again; a member's open
// conversations move to a colleague when they are transferred and deactivated. Every change is
// read back after a reload.
import type { Browser, Page } from '@playwright/test';
import { demo } from '../support/demo';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

// Each test walks two browsers through several sign-ins, each hashing a password.
test.describe.configure({ timeout: 150_000 });

const table = (page: Page) => page.getByRole('table', { name: 'Team members table' });
const row = (page: Page, name: string) =>
  table(page)
    .locator('tbody tr')
    .filter({ has: page.getByRole('link', { name }) });
const status = (page: Page, name: string, value: string) =>
  row(page, name).getByText(value, { exact: true });

async function rowAction(page: Page, name: string, action: string) {
  await row(page, name).getByRole('button', { name: 'Row actions' }).click();
  await page.getByRole('menuitem', { name: action }).click();
}

async function openTeam(page: Page) {
  await page.goto('/#/app/team');
  await expect(page.getByRole('main', { name: 'Team workspace' })).toBeVisible();
  await expect(table(page).locator('tbody tr').first()).toBeVisible();
}

/** A browser of the person's own: nothing of the owner's session travels with it. */
async function freshPage(browser: Browser, baseURL: string): Promise<Page> {
  const context = await browser.newContext({ baseURL });
  return context.newPage();
}

test('an invited agent joins through the link, sets a password and signs in', async ({
  page,
  browser,
  service,
}) => {
  const email = 'halima.wekesa@savannahome.co.ke';
  await signIn(page);
  await openTeam(page);
  await page.getByRole('button', { name: 'Invite member' }).click();
  const dialog = page.getByRole('dialog', { name: 'Invite team member' });
  await dialog.getByLabel('Email address').fill(email);
  await dialog.getByLabel('Role').selectOption({ label: 'Agent' });
  await dialog.getByLabel('Department').fill('Customer Support');
  await dialog.getByRole('button', { name: 'Create invitation' }).click();
  const ready = page.getByRole('dialog', { name: 'Invitation link ready' });
  const link = await ready.getByLabel('Invitation link').inputValue();
  expect(link).toMatch(/#\/invite\/[^/]+$/);
  // The same address on this service, opened by someone else.
  const invitePath = `/${link.slice(link.indexOf('#'))}`;
  await ready.getByRole('button', { name: 'Done' }).click();

  // The invitation is the service's: a reload lists it as pending.
  await page.reload();
  await page.getByRole('link', { name: 'View all' }).click();
  const invitation = page
    .getByRole('table', { name: 'Invitations table' })
    .locator('tbody tr')
    .filter({ hasText: email });
  await expect(invitation.getByText('Pending', { exact: true })).toBeVisible();

  const invitee = await freshPage(browser, service.baseURL);
  await invitee.goto(invitePath);
  await expect(invitee.getByRole('heading', { name: /^Join / })).toBeVisible();
  await expect(invitee.getByText(email, { exact: true })).toBeVisible();
  await invitee.getByLabel('First name').fill('Halima');
  await invitee.getByLabel('Last name').fill('Wekesa');
  await invitee.getByLabel('Password').fill('mvua-ya-masika-2026');
  await invitee.getByRole('button', { name: /^Join / }).click();
  await expect(invitee).toHaveURL(/#\/app\//);
  // Their first sign-in of this browser session, so the setup guide greets them.
  await invitee.getByRole('button', { name: 'Close setup guide' }).click();
  await expect(invitee.getByRole('navigation').getByRole('link', { name: /Inbox/ })).toBeVisible();

  // Signed out and back in with the password just chosen.
  await invitee.getByRole('button', { name: /^User menu for / }).click();
  await invitee.getByRole('menuitem', { name: 'Log out' }).click();
  await expect(invitee).toHaveURL(/#\/login$/);
  await signIn(invitee, email, 'mvua-ya-masika-2026');

  // The link was for one use.
  await invitee.goto(invitePath);
  await expect(invitee.getByText('This invitation has already been used.')).toBeVisible();
  await invitee.context().close();

  await page.reload();
  await expect(invitation.getByText('Accepted', { exact: true })).toBeVisible();
  await openTeam(page);
  await expect(row(page, 'Halima Wekesa')).toBeVisible();
});

test('a suspended member is signed out at once and signs in again once reactivated', async ({
  page,
  browser,
  service,
}) => {
  const agent = await freshPage(browser, service.baseURL);
  await signIn(agent, demo.agent);
  await agent.goto('/#/app/inbox');

  await signIn(page);
  await openTeam(page);
  await rowAction(page, 'Kiprono Kibet', 'Suspend');
  const confirm = page.getByRole('dialog', { name: 'Suspend member' });
  await confirm.getByRole('button', { name: 'Suspend member' }).click();
  await expect(status(page, 'Kiprono Kibet', 'suspended')).toBeVisible();
  await page.reload();
  await expect(status(page, 'Kiprono Kibet', 'suspended')).toBeVisible();

  // The agent's next call is refused, which ends their session where they are.
  await agent.goto('/#/app/customers');
  await expect(agent).toHaveURL(/#\/login$/);
  await expect(
    agent.getByText('This account is deactivated. Contact your administrator.'),
  ).toBeVisible();

  await rowAction(page, 'Kiprono Kibet', 'Reactivate');
  await expect(status(page, 'Kiprono Kibet', 'active')).toBeVisible();
  await page.reload();
  await expect(status(page, 'Kiprono Kibet', 'active')).toBeVisible();

  await signIn(agent, demo.agent);
  await agent.context().close();
});

test('transfer and deactivate moves the member’s open conversations to the colleague', async ({
  page,
}) => {
  await signIn(page);
  const [teamAnswer] = await Promise.all([
    page.waitForResponse((r) => r.url().endsWith('/api/v1/team') && r.request().method() === 'GET'),
    openTeam(page),
  ]);
  const members = (await teamAnswer.json()) as { membership_id: string; display_name: string }[];
  const idOf = (name: string) => members.find((m) => m.display_name === name)?.membership_id;
  const [inboxAnswer] = await Promise.all([
    page.waitForResponse((r) => /\/api\/v1\/conversations(\?|$)/.test(r.url())),
    page.goto('/#/app/inbox'),
  ]);
  const conversations = (
    (await inboxAnswer.json()) as {
      items: { id: string; status: string; assigned_membership_id: string | null }[];
    }
  ).items;
  const open = conversations.filter(
    (c) =>
      c.assigned_membership_id === idOf('Amina Hassan') &&
      (c.status === 'open' || c.status === 'pending'),
  );
  expect(open.length).toBeGreaterThan(0);

  await openTeam(page);
  await rowAction(page, 'Amina Hassan', 'Suspend');
  await page
    .getByRole('dialog', { name: 'Suspend member' })
    .getByRole('button', { name: 'Suspend member' })
    .click();
  await expect(status(page, 'Amina Hassan', 'suspended')).toBeVisible();

  await rowAction(page, 'Amina Hassan', 'Transfer and deactivate');
  const dialog = page.getByRole('dialog', { name: 'Transfer assignments' });
  await expect(dialog).toContainText(`Transfer ${open.length} conversation(s)`);
  await dialog.getByLabel('Transfer to').selectOption({ label: 'Wairimu Njoroge — Support Agent' });
  await dialog.getByRole('button', { name: 'Transfer and deactivate' }).click();
  await expect(dialog).toHaveCount(0);
  await expect(status(page, 'Amina Hassan', 'deactivated')).toBeVisible();
  await page.reload();
  await expect(status(page, 'Amina Hassan', 'deactivated')).toBeVisible();
  await expect(row(page, 'Amina Hassan').getByRole('cell').nth(4)).toHaveText('0');

  // In the inbox, each of them is now Wairimu's, after a reload too.
  for (const conversation of open) {
    await page.goto(`/#/app/inbox/${conversation.id}`);
    await expect(page.getByLabel('Agent')).toHaveValue(idOf('Wairimu Njoroge') ?? '-');
  }
  await page.reload();
  await expect(page.getByLabel('Agent')).toHaveValue(idOf('Wairimu Njoroge') ?? '-');
});
