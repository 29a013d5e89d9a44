// Segments and automations against the real local service and its demo organization, as the
// demo owner: a segment built rule by rule with the service's estimate, kept across a reload;
// an automation on "Customer created" that is dry-run (which changes nothing), enabled, and
// seen running when a customer is created from the Customers screen.
import type { Page } from '@playwright/test';
import { issueToken } from '../support/tokens';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

async function call<T>(baseURL: string, method: string, path: string, body?: unknown): Promise<T> {
  const token = await issueToken(baseURL);
  const answer = await fetch(`${baseURL}/api/v1${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      Accept: 'application/json',
      'Content-Type': 'application/json',
    },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  expect(answer.ok).toBe(true);
  return (await answer.json()) as T;
}

const estimate = (page: Page) => page.getByTestId('segment-estimate');

/** The estimate's number, once the service has answered for the rules on screen. */
async function estimated(page: Page): Promise<number> {
  await expect(estimate(page)).toHaveText(/^[\d,]+ customers?$/);
  return Number((await estimate(page).textContent())?.replace(/[^\d]/g, ''));
}

test('a segment built rule by rule shows the service estimate and is kept', async ({
  page,
  service,
}) => {
  await signIn(page);
  await page.goto('/#/app/segments');
  const table = page.getByRole('table', { name: 'Segments table' });
  await expect(table.getByText('Nairobi repeat buyers')).toBeVisible();

  await page.getByRole('button', { name: 'New segment' }).click();
  const builder = page.getByRole('dialog', { name: 'Create segment' });
  await expect(builder.getByLabel(/^Segment name/)).toBeFocused();
  const everyone = await estimated(page);
  expect(everyone).toBeGreaterThan(0);

  await builder.getByRole('button', { name: 'Add rule' }).click();
  await expect(estimate(page)).toHaveText('Give every rule a value to see who it reaches.');
  await builder.getByLabel('Rule 1 field').selectOption('city');
  await builder.getByLabel('Rule 1 value').fill('Nairobi');
  await expect.poll(() => estimated(page)).toBeLessThan(everyone);
  const inNairobi = await estimated(page);
  expect(inNairobi).toBeGreaterThan(0);

  await builder.getByRole('button', { name: 'Add rule' }).click();
  await builder.getByLabel('Rule 2 field').selectOption('orderCount');
  await expect(builder.getByText('A whole number: orders that are not cancelled.')).toBeVisible();
  await builder.getByLabel('Rule 2 operator').selectOption('greater_than');
  await builder.getByLabel('Rule 2 value').fill('lots');
  // The service refuses the rule in its own words.
  await expect(estimate(page)).toHaveText('Rule 2: Order count needs a number.');
  await builder.getByLabel('Rule 2 value').fill('0');
  await expect.poll(() => estimated(page)).toBeLessThanOrEqual(inNairobi);
  const rules = [
    { field: 'city', operator: 'equals', value: 'Nairobi' },
    { field: 'orderCount', operator: 'greater_than', value: '0' },
  ];
  const counted = await call<{ estimated_count: number }>(
    service.baseURL,
    'POST',
    '/segments/estimate',
    { rules },
  );
  await expect.poll(() => estimated(page)).toBe(counted.estimated_count);

  await builder.getByLabel(/^Segment name/).fill('Nairobi buyers (browser)');
  await builder.getByRole('button', { name: 'Create segment' }).click();
  await expect(builder).toBeHidden();
  const row = table.locator('tr', { hasText: 'Nairobi buyers (browser)' });
  await expect(row).toContainText('City' + 'equals' + 'Nairobi');
  await expect(row.getByTitle(/^Estimated [\d,]+ customers match this segment$/)).toHaveText(
    counted.estimated_count.toLocaleString('en-KE'),
  );

  await page.reload();
  await expect(row).toBeVisible();
  await page.getByRole('button', { name: 'Edit Nairobi buyers (browser)' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit segment' });
  await expect(edit.getByLabel('Rule 1 value')).toHaveValue('Nairobi');
  await expect(edit.getByLabel('Rule 2 operator')).toHaveValue('greater_than');
  await expect(edit.getByLabel('Rule 2 value')).toHaveValue('0');
});

interface Execution {
  status: string;
}
interface AuditEvent {
  action: string;
  summary: string;
}

test('an automation on "Customer created" is dry-run, enabled and runs for a new customer', async ({
  page,
  service,
}) => {
  const name = 'Greet new customers (browser)';
  await signIn(page);
  await page.goto('/#/app/automations');
  const table = page.getByRole('table', { name: 'Automation rules table' });
  await expect(table.getByText('Thank new customers')).toBeVisible();

  await page.getByRole('button', { name: 'Create rule' }).click();
  const create = page.getByRole('dialog', { name: 'Create automation draft' });
  await expect(create.getByLabel(/^Name/)).toBeFocused();
  await expect(create.getByLabel('Trigger')).toHaveValue('customer_created');
  await create.getByLabel(/^Name/).fill(name);
  await create.getByLabel('Description').fill('Notes each new customer in the audit log.');
  await create.getByRole('button', { name: 'Create draft' }).click();
  await expect(create).toBeHidden();
  const row = table.locator('tbody tr').first();
  await expect(row).toContainText(name);
  await expect(row).toContainText('Draft');
  await expect(row).toContainText('Customer created');

  const menu = async (item: string) => {
    await row.getByRole('button', { name: 'Row actions' }).click();
    await page.getByRole('menuitem', { name: item }).click();
  };

  // A dry run says what would happen and writes nothing.
  const listed = await call<{ items: { id: string; name: string }[] }>(
    service.baseURL,
    'GET',
    `/automations?q=${encodeURIComponent('(browser)')}`,
  );
  const id = listed.items.find((each) => each.name === name)?.id ?? '';
  expect(id).not.toBe('');
  const auditBefore = await call<AuditEvent[]>(service.baseURL, 'GET', '/audit');
  await menu('Dry run');
  const dryRun = page.getByRole('dialog', { name: `Dry run — ${name}` });
  await expect(dryRun.getByText('No production records were changed')).toBeVisible();
  await expect(dryRun.getByText('Trigger matched:').locator('..')).toContainText('Yes');
  await expect(
    dryRun.getByRole('region', { name: 'Actions that would execute' }).getByRole('listitem'),
  ).toHaveCount(1);
  await dryRun.getByRole('button', { name: 'Close' }).click();
  await expect(dryRun).toBeHidden();
  expect(
    (await call<{ items: Execution[] }>(service.baseURL, 'GET', `/automations/${id}/executions`))
      .items,
  ).toEqual([]);
  const auditAfter = await call<AuditEvent[]>(service.baseURL, 'GET', '/audit');
  // Only the sign-ins of the calls above were recorded in between.
  expect(
    auditAfter
      .slice(0, auditAfter.length - auditBefore.length)
      .filter((event) => !event.action.startsWith('auth.')),
  ).toEqual([]);

  await menu('Enable');
  await expect(row).toContainText('Enabled');
  await row.getByRole('button', { name: 'Row actions' }).click();
  await expect(page.getByRole('menuitem', { name: 'Delete' })).toBeDisabled();
  await page.keyboard.press('Escape');

  // A customer created the way a person does it.
  const suffix = String(Date.now()).slice(-6);
  await page.goto('/#/app/customers');
  await page.getByRole('button', { name: 'Create customer' }).first().click();
  const form = page.getByRole('dialog', { name: 'Create customer' });
  await form.getByLabel(/^First name/).fill('Wairimu');
  await form.getByLabel(/^Last name/).fill(`Kamau ${suffix}`);
  await form.getByLabel(/^Phone/).fill(`+254 798 ${suffix.slice(0, 3)} ${suffix.slice(3)}`);
  await form.getByRole('button', { name: 'Save customer' }).click();
  await expect(
    page.getByRole('heading', { level: 1, name: `Wairimu Kamau ${suffix}` }),
  ).toBeVisible();

  // The rule ran once, and its history says so.
  await page.goto(`/#/app/automations?q=${encodeURIComponent(name)}`);
  await expect(table.locator('tbody tr')).toHaveCount(1);
  await menu('View history');
  const history = page.getByRole('dialog', { name: 'Execution history' });
  const runs = history.getByRole('list', { name: 'Executions' }).getByRole('listitem');
  await expect(runs).toHaveCount(1);
  await expect(runs.first()).toContainText('Succeeded');
  await expect(runs.first()).toContainText('Completed');
  await page.keyboard.press('Escape');

  // And the audit event it wrote is in the Audit log, by the automation.
  await page.goto('/#/app/audit');
  await page.getByRole('searchbox', { name: 'Search audit log' }).fill(`Kamau ${suffix}`);
  const events = page.getByRole('table', { name: 'Audit events' }).locator('tbody tr');
  await expect(
    events.filter({ hasText: `The automation "${name}" ran on Wairimu Kamau ${suffix}.` }),
  ).toHaveCount(1);
});
