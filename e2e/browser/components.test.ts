// The component gallery in real Chromium, in both appearances: screenshots for a person to look
// at, nothing overflowing sideways, and the sidebar identical in light and dark.
import { expect, test, type Page } from '@playwright/test';
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer, type ViteDevServer } from 'vite';
import { sidebarTokenNames, tokensFor, type Appearance } from '../../ui/components/theme/tokens';

const root = fileURLToPath(new URL('../..', import.meta.url));
const shots = resolve(root, 'build/test-results');
let server: ViteDevServer;
let galleryUrl: string;

test.beforeAll(async () => {
  server = await createServer({
    configFile: resolve(root, 'vite.config.ts'),
    server: { host: '127.0.0.1', port: 0, strictPort: false },
    logLevel: 'error',
  });
  await server.listen();
  const base = server.resolvedUrls?.local[0];
  if (!base) throw new Error('the dev server reported no address');
  galleryUrl = new URL('dev/components.html', base).href;
  mkdirSync(shots, { recursive: true });
});

test.afterAll(async () => {
  await server?.close();
});

async function openGallery(page: Page, scheme: Appearance | 'system') {
  await page.addInitScript((value) => {
    window.localStorage.setItem('corvel-crm-color-scheme', value);
  }, scheme);
  await page.goto(galleryUrl);
  await expect(page.getByRole('table', { name: 'Customers' })).toBeVisible();
}

function themeRoot(page: Page) {
  return page.locator('[data-theme]').first();
}

/** How the browser writes a colour token once Tailwind has mixed it (see tailwind.config.ts). */
async function tokenColour(page: Page, token: string) {
  return themeRoot(page).evaluate((element, name) => {
    const probe = document.createElement('span');
    probe.style.color = `color-mix(in srgb, var(${name}) 100%, transparent)`;
    element.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, token);
}

async function readTokens(page: Page, names: readonly string[]) {
  return themeRoot(page).evaluate((element, list) => {
    const style = getComputedStyle(element);
    return Object.fromEntries(list.map((name) => [name, style.getPropertyValue(name).trim()]));
  }, names);
}

/** Widths that exceed the window or their own scroll container, described for the report. */
async function horizontalOverflow(page: Page) {
  return page.evaluate(() => {
    const problems: string[] = [];
    const doc = document.documentElement;
    if (doc.scrollWidth > window.innerWidth) {
      problems.push(`document ${doc.scrollWidth} > window ${window.innerWidth}`);
    }
    // Page frames scroll only vertically; a table may scroll sideways inside its own frame.
    for (const frame of document.querySelectorAll<HTMLElement>('main section[aria-label]')) {
      if (frame.scrollWidth > frame.clientWidth + 1) {
        problems.push(
          `${frame.getAttribute('aria-label')} ${frame.scrollWidth} > ${frame.clientWidth}`,
        );
      }
    }
    // Cards, toolbars and state panels must hold their content.
    for (const box of document.querySelectorAll<HTMLElement>(
      '.rounded-xl, [role="group"], [role="toolbar"]',
    )) {
      const outer = box.getBoundingClientRect();
      for (const child of box.querySelectorAll<HTMLElement>('*')) {
        const inner = child.getBoundingClientRect();
        if (
          inner.width > 0 &&
          inner.right > outer.right + 1 &&
          !child.closest('.overflow-x-auto')
        ) {
          problems.push(
            `${child.tagName.toLowerCase()} "${child.textContent?.slice(0, 30)}" overflows`,
          );
          break;
        }
      }
    }
    return problems;
  });
}

for (const appearance of ['light', 'dark'] as const) {
  test(`the component gallery in ${appearance}`, async ({ page }) => {
    await openGallery(page, appearance);
    await expect(themeRoot(page)).toHaveAttribute('data-theme', appearance);

    // Every token of the appearance reaches the page, the sidebar's included.
    const expected = Object.entries(tokensFor(appearance));
    const actual = await readTokens(
      page,
      expected.map(([name]) => name),
    );
    for (const [name, value] of expected) expect.soft(actual[name], name).toBe(value);

    expect(await horizontalOverflow(page)).toEqual([]);

    // Let the page grow to its content, so one picture shows every component.
    const height = await page
      .getByRole('region', { name: 'Component gallery' })
      .evaluate((frame) => frame.scrollHeight);
    await page.setViewportSize({ width: 1440, height: height + 60 });
    await page.screenshot({ path: resolve(shots, `components-${appearance}.png`) });

    // The smallest window the desktop allows still fits.
    await page.setViewportSize({ width: 960, height: 600 });
    expect(await horizontalOverflow(page)).toEqual([]);
  });
}

test('switching the theme by keyboard keeps the sidebar as it was', async ({ page }) => {
  await openGallery(page, 'light');
  const sidebar = page.getByRole('complementary', { name: 'Sidebar preview' });
  const before = await readTokens(page, sidebarTokenNames);
  const background = await sidebar.evaluate((element) => getComputedStyle(element).backgroundColor);

  const themeButton = page.getByRole('button', { name: 'Theme: Light' });
  await themeButton.focus();
  await page.keyboard.press('Enter');
  await page.getByRole('menuitemradio', { name: 'Dark' }).focus();
  await page.keyboard.press('Enter');
  await expect(themeRoot(page)).toHaveAttribute('data-theme', 'dark');
  await expect(page.getByRole('button', { name: 'Theme: Dark' })).toBeVisible();

  expect(await readTokens(page, sidebarTokenNames)).toEqual(before);
  expect(await sidebar.evaluate((element) => getComputedStyle(element).backgroundColor)).toBe(
    background,
  );
  // The choice is remembered for the next start.
  expect(await page.evaluate(() => localStorage.getItem('corvel-crm-color-scheme'))).toBe('dark');
});

test('every control shows a focus ring when reached by keyboard', async ({ page }) => {
  await openGallery(page, 'light');
  // Reduced motion makes the rings appear without their transition.
  await page.evaluate(() => document.documentElement.setAttribute('data-reduce-motion', 'true'));
  const focusColour = await tokenColour(page, '--color-focus');

  const unmarked: string[] = [];
  let reached = 0;
  for (let step = 0; step < 150; step += 1) {
    await page.keyboard.press('Tab');
    const verdict = await page.evaluate((ring) => {
      const element = document.activeElement as HTMLElement | null;
      if (!element || element === document.body) return null;
      const style = getComputedStyle(element);
      const outlined = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
      const ringed = style.boxShadow.includes(ring);
      const name =
        element.getAttribute('aria-label') ?? element.textContent?.trim().slice(0, 30) ?? '';
      return { ok: outlined || ringed, what: `${element.tagName.toLowerCase()} "${name}"` };
    }, focusColour);
    if (!verdict) continue;
    reached += 1;
    if (!verdict.ok) unmarked.push(verdict.what);
  }
  expect(reached).toBeGreaterThan(80);
  expect(unmarked).toEqual([]);
});

test('menus and dialogs opened in the dark workspace are dark too', async ({ page }) => {
  await openGallery(page, 'dark');
  const raised = await tokenColour(page, '--color-surface-raised');
  // Outside the theme root the page keeps the light set; a layer portalled there would show it.
  const lightRaised = await page.evaluate(() => {
    const probe = document.createElement('span');
    probe.style.color = 'color-mix(in srgb, var(--color-surface-raised) 100%, transparent)';
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  });
  expect(raised).not.toBe(lightRaised);
  const firstRow = page.getByRole('row').nth(1);
  await firstRow.getByRole('checkbox', { name: 'Select row' }).press('Space');
  const toolbar = page.getByRole('toolbar', { name: '1 row selected' });
  await toolbar.getByRole('button', { name: 'Archive' }).press('Enter');

  const dialog = page.getByRole('dialog', { name: /^Archive / });
  await expect(dialog).toBeVisible();
  await expect(dialog).toHaveCSS('background-color', raised);
  await expect(dialog.getByRole('button', { name: 'Cancel' })).toBeVisible();
  await page.screenshot({ path: resolve(shots, 'components-dark-dialog.png') });
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();

  await firstRow.getByRole('button', { name: 'Row actions' }).press('Enter');
  const menu = page.getByRole('menu');
  await expect(menu).toHaveCSS('background-color', raised);
  await page.keyboard.press('Escape');
  await expect(menu).toBeHidden();
});

test('the table keeps its state in the address, so Back restores it', async ({ page }) => {
  await openGallery(page, 'light');
  const table = page.getByRole('table', { name: 'Customers' });
  await page.getByRole('button', { name: 'Next page' }).click();
  await expect(page).toHaveURL(/#\/\?page=1$/);
  await expect(page.getByText('21–40')).toBeVisible();

  await page.getByRole('combobox', { name: 'Status' }).selectOption('archived');
  await expect(page).toHaveURL(/#\/\?status=archived$/);
  await page.getByRole('searchbox', { name: 'Search customers' }).pressSequentially('Chebet');
  await expect(page).toHaveURL(/#\/\?status=archived&q=Chebet$/);
  await expect(table.getByRole('row')).toHaveCount(1 + 2);

  await page.goBack();
  await expect(page).toHaveURL(/#\/\?status=archived$/);
  await expect(page.getByRole('searchbox', { name: 'Search customers' })).toHaveValue('');
  await page.goBack();
  await expect(page.getByText('21–40')).toBeVisible();
});

test('the appearance attributes resize text, controls and rows and calm motion', async ({
  page,
}) => {
  await openGallery(page, 'light');
  const search = page.getByRole('searchbox', { name: 'Search customers' });
  const skeletonRow = page
    .getByRole('status', { name: 'Loading table data' })
    .locator('.h-row')
    .first();
  const rootFontSize = () =>
    page.evaluate(() => getComputedStyle(document.documentElement).fontSize);
  const height = async (locator: typeof search) =>
    Math.round((await locator.boundingBox())?.height ?? 0);

  expect(await rootFontSize()).toBe('15px');
  expect(await height(search)).toBe(34);
  expect(await height(skeletonRow)).toBe(40);

  await page.getByRole('checkbox', { name: 'Compact' }).click();
  await page.getByRole('combobox', { name: 'Text size' }).selectOption('large');
  const root = page.locator('html');
  await expect(root).toHaveAttribute('data-density', 'compact');
  await expect(root).toHaveAttribute('data-font-size', 'large');
  expect(await rootFontSize()).toBe('16px');
  expect(await height(search)).toBe(32);
  expect(await height(skeletonRow)).toBe(36);

  await page.evaluate(() => document.documentElement.setAttribute('data-reduce-motion', 'true'));
  const motion = await page
    .getByRole('button', { name: 'Export' })
    .first()
    .evaluate((element) => getComputedStyle(element).transitionDuration);
  expect(parseFloat(motion)).toBeLessThan(0.001);
});
