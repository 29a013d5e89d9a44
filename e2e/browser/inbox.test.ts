// The inbox against the real local service with its demo tools: a customer writes in and the
// card rises with its unread badge without a reload; a reply goes out in simulated mode and
// its ticks reach "read" live; a note is saved beside it.
import type { Page } from '@playwright/test';
import { conversations, customerWrites } from '../support/conversations';
import { issueToken } from '../support/tokens';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

// The simulated provider fails a share of sends at random unless told otherwise; this reply
// must go on to "read".
test.use({
  serviceOptions: { args: ['--demo-tools'], env: { CORVEL_SIMULATED_FAILURE_RATE: '0' } },
});

const cards = (page: Page) =>
  page
    .getByRole('navigation', { name: 'Conversations' })
    .getByRole('link')
    .or(page.getByLabel('Conversations').getByRole('link'));

const timeline = (page: Page) => page.getByLabel('Message timeline');

test('a customer writes in live, the reply goes out simulated and is read, a note stays', async ({
  page,
  service,
}) => {
  await signIn(page);
  await page.goto('/#/app/inbox');
  await expect(page).toHaveURL(/#\/app\/inbox\/[^/]+$/);
  await expect(page.getByText(/Simulated sending/)).toBeVisible();

  // Someone further down the list writes in: the card comes to the top with a badge.
  const token = await issueToken(service.baseURL);
  const all = await conversations(service.baseURL, token);
  const quiet = all[all.length - 1];
  expect(quiet).toBeDefined();
  const name = quiet?.customer_display_name ?? '';
  const text = 'Habari! Is the teak bench still available?';
  await customerWrites(service.baseURL, token, quiet?.customer_id ?? '', text);
  const card = cards(page).filter({ hasText: name }).first();
  await expect(card).toHaveAccessibleName(/, 1 unread$/);
  await expect(cards(page).first()).toContainText(name);

  // Opened, the message is there; the reply window is open after it.
  await card.click();
  await expect(timeline(page).getByText(text)).toBeVisible();
  await expect(page.getByText(/^Window open/)).toBeVisible();

  const reply = 'Yes, it is! We can deliver it on Friday.';
  await page.getByLabel('Write a WhatsApp reply').fill(reply);
  await page.keyboard.press('Control+Enter');
  const bubble = timeline(page).locator('article, li, div').filter({ hasText: reply }).last();
  await expect(bubble).toBeVisible();
  // The simulated provider moves it on; the ticks follow without a reload.
  await expect(bubble.getByLabel(/^Status: /)).toHaveAccessibleName(/read/i, { timeout: 20_000 });

  // A note, kept by the service.
  await page.getByRole('group', { name: 'Composer mode' }).getByText('Internal note').click();
  const note = 'Bench reserved for her until Friday.';
  await page.getByLabel('Write an internal note (not sent to customer)').fill(note);
  await page.getByRole('button', { name: /^Save note/ }).click();
  await expect(timeline(page).getByText(note)).toBeVisible();
  await page.reload();
  await expect(timeline(page).getByText(note)).toBeVisible();
  await expect(timeline(page).getByText(reply)).toBeVisible();
});

test('Back and Forward move the screen between threads opened from the list', async ({ page }) => {
  await signIn(page);
  await page.goto('/#/app/inbox');
  await expect(page).toHaveURL(/#\/app\/inbox\/[^/]+$/);
  const first = new URL(page.url()).hash;
  // The card the screen shows as open, named by the address it links to.
  const open = () => cards(page).and(page.locator('[aria-current="true"]'));
  await expect(open()).toHaveAttribute('href', first);

  await cards(page).nth(1).click();
  await expect(page).not.toHaveURL(new RegExp(`${first}$`));
  const second = new URL(page.url()).hash;
  await expect(open()).toHaveAttribute('href', second);

  await page.goBack();
  await expect(open()).toHaveAttribute('href', first);
  await page.goForward();
  await expect(open()).toHaveAttribute('href', second);

  // An address from elsewhere names a thread never read: it is read before the router hears of
  // the change, and the screen still follows, thread and all.
  const third = await cards(page).nth(2).getAttribute('href');
  expect(third).not.toBeNull();
  await page.evaluate((hash) => (window.location.hash = hash), third ?? '');
  await expect(open()).toHaveAttribute('href', third ?? '');
  await expect(timeline(page).locator('article').first()).toBeVisible();
  await page.goBack();
  await expect(open()).toHaveAttribute('href', second);
});
