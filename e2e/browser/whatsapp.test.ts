// WhatsApp connections against the real local service on its fake provider transport, as the
// demo owner: a connection made with its token in one save goes on to active and synchronises
// its templates; the provider's refusal reaches the card and a refused save leaves nothing
// behind; a signed webhook from the provider puts a customer's message in the inbox.
import { createHmac } from 'node:crypto';
import type { Page } from '@playwright/test';
import { issueToken } from '../support/tokens';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

const APP_SECRET = 'e2e-app-secret-4f9c';

test.use({
  serviceOptions: {
    env: {
      WHATSAPP_PROVIDER_TRANSPORT: 'fake',
      META_APP_SECRET: APP_SECRET,
      META_WEBHOOK_VERIFY_TOKEN: 'e2e-verify-token',
    },
  },
});

const integrations = async (page: Page) => {
  await page.goto('/#/app/settings/integrations');
  await expect(page.getByRole('heading', { name: 'WhatsApp connections' })).toBeVisible();
};

const card = (page: Page, name: string | RegExp) =>
  page.getByRole('list', { name: 'WhatsApp connections' }).getByRole('article', { name });

/** The organization's connections as the service lists them. */
async function connectionNames(baseURL: string): Promise<string[]> {
  const token = await issueToken(baseURL);
  const answer = await fetch(`${baseURL}/api/v1/whatsapp/connections`, {
    headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
  });
  expect(answer.status).toBe(200);
  const body = (await answer.json()) as { items: { display_name: string }[] };
  return body.items.map((item) => item.display_name).sort();
}

test('a connection saved with its token is verified, subscribed and synchronises templates', async ({
  page,
}) => {
  await signIn(page);
  await integrations(page);
  // The demo's own test line is there, already active.
  await expect(card(page, /WhatsApp \(test\)$/).getByText('Active', { exact: true })).toBeVisible();

  await page.getByRole('button', { name: 'New connection' }).click();
  await expect(page.getByLabel('Connection name')).toHaveValue('Corvel CRM Test WABA');
  await expect(page.getByLabel('Phone number ID')).toHaveValue('PNID_CORVEL_FAKE');
  const token = page.getByLabel('Access token');
  await expect(token).toHaveAttribute('type', 'password');
  await token.fill('EAAG-e2e-secret-token');
  await page.getByRole('button', { name: 'Create connection' }).click();

  const made = card(page, 'Corvel CRM Test WABA');
  await expect(made.getByText('Configured', { exact: true })).toBeVisible();
  await expect(made.getByText('Stored server-side')).toBeVisible();
  // The token went to the service and nowhere else: the field is empty and now says so.
  await expect(token).toHaveValue('');
  await expect(token).toHaveAttribute('placeholder', 'Stored; enter to replace');
  await expect(page.getByRole('button', { name: 'Update connection' })).toBeVisible();
  await expect(page.getByLabel('Environment')).toBeDisabled();

  await page.getByRole('button', { name: 'Verify Corvel CRM Test WABA' }).click();
  await expect(made.getByText('Verified', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Subscribe Corvel CRM Test WABA to webhooks' }).click();
  await expect(made.getByText('Active', { exact: true })).toBeVisible();
  await expect(made.getByText('subscribed', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Sync templates for Corvel CRM Test WABA' }).click();
  await expect(made.getByText('4 synced text templates')).toBeVisible();
  await expect(
    made.getByRole('list', { name: /^Templates of / }).getByRole('listitem'),
  ).toHaveCount(4);

  // What the service holds, not what the page remembered.
  await page.reload();
  await expect(
    card(page, 'Corvel CRM Test WABA').getByText('Active', { exact: true }),
  ).toBeVisible();
  await expect(page.getByText('EAAG-e2e-secret-token')).toHaveCount(0);
});

test('the provider refuses an identifier, and a save the service refuses leaves no draft', async ({
  page,
  service,
}) => {
  await signIn(page);
  await integrations(page);
  const before = await connectionNames(service.baseURL);

  // The phone number ID the demo's line holds: refused, and nothing is left behind.
  await page.getByRole('button', { name: 'New connection' }).click();
  await page.getByLabel('Connection name').fill('Second line');
  await page.getByLabel('Phone number ID').fill('PNID_CORVEL_DEMO');
  await page.getByLabel('Access token').fill('EAAG-second');
  await page.getByRole('button', { name: 'Create connection' }).click();
  await expect(page.getByRole('alert')).toContainText(
    'Connection save failed. Check the fields and server configuration.',
  );
  await expect(page.getByRole('alert')).toContainText('already used by the connection');
  expect(await connectionNames(service.baseURL)).toEqual(before);
  await expect(card(page, 'Second line')).toHaveCount(0);

  // A number the provider does not know: saved, then refused at verification in its words.
  await page.getByLabel('Phone number ID').fill('PNID_invalid_2');
  await page.getByRole('button', { name: 'Create connection' }).click();
  const refused = card(page, 'Second line');
  await expect(refused.getByText('Configured', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Verify Second line' }).click();
  await expect(page.getByRole('alert')).toContainText(
    'Verification failed. Check the WABA ID and access token.',
  );
  await expect(refused.getByText(/^100: Unsupported get request\./)).toBeVisible();
  await expect(refused.getByText('Error', { exact: true })).toBeVisible();
  // Verification is offered again once the details are put right.
  await expect(page.getByRole('button', { name: 'Verify Second line' })).toBeEnabled();
  expect(await connectionNames(service.baseURL)).toEqual([...before, 'Second line'].sort());
});

test('a signed webhook from the provider puts the customer’s message in the inbox', async ({
  page,
  service,
}) => {
  await signIn(page);
  await page.goto('/#/app/inbox');
  await expect(page).toHaveURL(/#\/app\/inbox\/[^/]+$/);

  const text = 'Habari! Do you deliver to Nakuru?';
  const payload = JSON.stringify({
    object: 'whatsapp_business_account',
    entry: [
      {
        id: 'WABA_CORVEL_DEMO',
        changes: [
          {
            field: 'messages',
            value: {
              messaging_product: 'whatsapp',
              metadata: {
                display_phone_number: '15550104000',
                phone_number_id: 'PNID_CORVEL_DEMO',
              },
              contacts: [{ profile: { name: 'Amani Webhook' }, wa_id: '254722000731' }],
              messages: [
                {
                  from: '254722000731',
                  id: 'wamid.e2e-webhook-1',
                  timestamp: String(Math.floor(Date.now() / 1000)),
                  type: 'text',
                  text: { body: text },
                },
              ],
            },
          },
        ],
      },
    ],
  });
  const post = (signature: string) =>
    fetch(`${service.baseURL}/api/v1/whatsapp/webhook`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Hub-Signature-256': signature },
      body: payload,
    });
  const signed = `sha256=${createHmac('sha256', APP_SECRET).update(payload).digest('hex')}`;

  // Signed with another secret: refused, and the inbox stays as it was.
  const forged = `sha256=${createHmac('sha256', 'not-the-secret').update(payload).digest('hex')}`;
  expect((await post(forged)).status).toBe(401);
  expect((await post(signed)).status).toBe(200);
  // The provider delivers again; the message is kept once.
  expect((await post(signed)).status).toBe(200);

  const conversation = page
    .getByRole('navigation', { name: 'Conversations' })
    .getByRole('link')
    .or(page.getByLabel('Conversations').getByRole('link'))
    .filter({ hasText: 'Amani Webhook' })
    .first();
  await expect(conversation).toBeVisible();
  await conversation.click();
  await expect(page.getByLabel('Message timeline').getByText(text)).toHaveCount(1);
});
