// The public pages and the workspace frame in Chromium against the real local service on a
// fresh database: a newcomer registers, signs out, signs in to the demo organization, moves
// around, changes the theme and reloads.
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { demo } from '../support/demo';
import { expect, test } from './fixtures';

const shots = resolve(fileURLToPath(new URL('../..', import.meta.url)), 'build/test-results');
mkdirSync(shots, { recursive: true });
const shoot = (page: Page, name: string) =>
  page.screenshot({ path: resolve(shots, `shell-${name}.png`) });

const sidebar = (page: Page) =>
  page.getByRole('navigation', { name: 'Authenticated CRM navigation' });

async function signIn(page: Page, email: string, password: string) {
  await page.getByLabel('Work email').fill(email);
  await page.getByLabel('Password').fill(password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
}

async function signOut(page: Page) {
  await page.getByRole('button', { name: /^User menu for / }).click();
  await page.getByRole('menuitem', { name: 'Log out' }).click();
  await expect(page).toHaveURL(/#\/login$/);
}

test('a newcomer creates a workspace, meets the setup guide once, and signs out', async ({
  page,
}) => {
  await page.goto('/');
  await expect(page.getByRole('heading', { name: 'Corvel CRM', level: 1 })).toBeVisible();
  await shoot(page, 'landing');
  await page.getByRole('link', { name: 'Create a workspace' }).click();
  await expect(page).toHaveURL(/#\/register$/);

  await expect(page.getByLabel('Organization name')).toBeFocused();
  await page.getByLabel('Organization name').fill('Tausi Crafts & Co');
  await expect(page.getByLabel('Workspace URL')).toHaveValue('tausi-crafts-co');
  await page.keyboard.press('Enter');
  await expect(page.getByLabel('First name')).toBeFocused();
  await page.getByLabel('First name').fill('Neema');
  await page.getByLabel('Last name').fill('Achieng');
  await page.getByLabel('Work email').fill('neema@tausicrafts.co.ke');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByLabel('Password').fill('tausi-2026-secure');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('heading', { name: 'Ready' })).toBeVisible();
  await shoot(page, 'register-confirm');
  await page.getByRole('button', { name: 'Launch workspace' }).click();
  await expect(page.getByText('Workspace launched')).toBeVisible();

  await expect(page).toHaveURL(/#\/app\/dashboard$/);
  const guide = page.getByRole('dialog', { name: 'Link your WhatsApp Business number' });
  await expect(guide).toBeVisible();
  await expect(guide.getByText('Welcome, Tausi Crafts & Co.')).toBeVisible();
  await shoot(page, 'setup-guide');
  await page.keyboard.press('ArrowRight');
  await expect(page.getByRole('dialog', { name: 'Build your customer base' })).toBeVisible();
  await page.getByRole('button', { name: 'Skip setup — explore first' }).click();
  await expect(page.getByRole('dialog')).toHaveCount(0);

  await expect(page.getByRole('main', { name: 'Dashboard workspace' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'User menu for Neema Achieng' })).toContainText(
    'Owner',
  );
  await signOut(page);

  // The same run: signing in again does not bring the guide back.
  await signIn(page, 'neema@tausicrafts.co.ke', 'tausi-2026-secure');
  await expect(page).toHaveURL(/#\/app\/dashboard$/);
  await expect(sidebar(page)).toBeVisible();
  await expect(page.getByRole('dialog')).toHaveCount(0);

  // The address is taken now: a second registration is sent back to its first step.
  await signOut(page);
  await page.goto('/#/register');
  await page.getByLabel('Organization name').fill('Tausi Crafts & Co');
  await page.keyboard.press('Enter');
  await page.getByLabel('First name').fill('Juma');
  await page.getByLabel('Last name').fill('Hamisi');
  await page.getByLabel('Work email').fill('juma@tausicrafts.co.ke');
  await page.keyboard.press('Enter');
  await page.getByLabel('Password').fill('another-secure-one');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Launch workspace' }).click();
  await expect(page.getByRole('alert')).toHaveText(
    'That workspace URL is already taken. Go back and choose a different one.',
  );
  await expect(page.getByRole('heading', { name: 'Your workspace', exact: true })).toBeVisible();
});

test('a wrong password is explained, the e-mail stays and the password goes', async ({ page }) => {
  await page.goto('/#/login');
  await expect(page.getByLabel('Work email')).toBeFocused();
  await signIn(page, demo.owner, 'not-the-password');
  await expect(page.getByRole('alert')).toHaveText(
    "That email or password didn't match. Please try again.",
  );
  await expect(page.getByLabel('Work email')).toHaveValue(demo.owner);
  await expect(page.getByLabel('Password')).toHaveValue('');
  await shoot(page, 'sign-in-failed');

  await page.getByLabel('Password').fill('x');
  await expect(page.getByRole('alert')).toHaveCount(0);
  await page.keyboard.press('Escape');
  await expect(page).toHaveURL(/#\/$/);
});

test('the demo owner moves around by mouse and keyboard; route and theme survive a reload', async ({
  page,
}) => {
  await page.goto('/#/login');
  await page.getByRole('button', { name: 'Sign in to a specific workspace' }).click();
  await page.getByLabel('Workspace URL').fill(demo.slug);
  await signIn(page, demo.owner, demo.password);
  await page.getByRole('button', { name: 'Close setup guide' }).click();

  const nav = sidebar(page);
  for (const [label, title] of [
    ['Inbox', 'Inbox'],
    ['Customers', 'Customers'],
    ['Tasks', 'Tasks'],
    ['Orders', 'Orders'],
    ['Products', 'Products'],
    ['Catalogues', 'Catalogues'],
    ['Broadcasts', 'Broadcasts'],
    ['Tickets', 'Tickets'],
    ['Automations', 'Automations'],
    ['AI Copilot', 'AI Copilot'],
    ['Analytics', 'Analytics'],
    ['Team', 'Team'],
    ['Settings', 'Settings'],
  ] as const) {
    await nav.getByRole('link', { name: label, exact: true }).click();
    // The top bar names the page; the screen below may have a heading of its own.
    await expect(page.getByRole('banner').getByRole('heading', { name: title })).toBeVisible();
    await expect(page.getByRole('main', { name: `${title} workspace` })).toBeVisible();
    await expect(nav.getByRole('link', { name: label, exact: true })).toHaveAttribute(
      'aria-current',
      'page',
    );
  }
  for (const [key, path] of [
    ['1', 'dashboard'],
    ['2', 'inbox'],
    ['3', 'customers'],
    ['4', 'orders'],
  ] as const) {
    await page.keyboard.press(`Control+${key}`);
    // The inbox goes on to open its first conversation.
    await expect(page).toHaveURL(new RegExp(`#/app/${path}(/[^/]+)?$`));
  }

  await page.getByRole('button', { name: 'Theme: System' }).click();
  await page.getByRole('menuitemradio', { name: 'Dark' }).click();
  await expect(page.locator('[data-theme]').first()).toHaveAttribute('data-theme', 'dark');
  await page.getByRole('button', { name: 'Collapse sidebar' }).click();
  await shoot(page, 'workspace-dark-collapsed');

  await page.reload();
  await expect(page).toHaveURL(/#\/app\/orders$/);
  await expect(page.getByRole('main', { name: 'Orders workspace' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Theme: Dark' })).toBeVisible();
  await expect(page.locator('[data-theme]').first()).toHaveAttribute('data-theme', 'dark');
  // Only once per run, and a reload is the same run.
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await shoot(page, 'workspace-dark');

  await page.getByRole('button', { name: /^Notifications/ }).click();
  await expect(page.getByRole('dialog', { name: 'Notifications' })).toContainText('0 unread');
  await page.keyboard.press('Escape');
  await expect(page.getByRole('dialog', { name: 'Notifications' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: /^Notifications/ })).toBeFocused();

  await signOut(page);
  await expect(page.getByRole('dialog', { name: 'Sign in to your workspace' })).toBeVisible();
});

test('every public page and the workspace fit a small window', async ({ page }) => {
  await page.setViewportSize({ width: 1024, height: 640 });
  const fits = async () => {
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    expect(width).toBeLessThanOrEqual(1024);
  };
  for (const path of ['/#/', '/#/login', '/#/register']) {
    await page.goto(path);
    await expect(page.locator('#root')).not.toBeEmpty();
    await fits();
  }
  await page.goto('/#/login');
  await signIn(page, demo.viewer, demo.password);
  await page.getByRole('button', { name: 'Close setup guide' }).click();
  await fits();
  await shoot(page, 'workspace-viewer-small');
});
