// Every built screen through axe-core in real Chromium, in the light and the dark appearance,
// against the real local service: no serious or critical violation anywhere. A failure lists
// each screen's violations with the elements and, for contrast, the colours measured.
import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { demo } from '../support/demo';
import { expect, test } from './fixtures';
import { signIn } from './sign-in';

type Scheme = 'light' | 'dark';

interface Screen {
  name: string;
  /** Brings the screen up from wherever the previous one left the page, and waits for it. */
  show: (page: Page, scheme: Scheme) => Promise<void>;
  /**
   * Whether the screen's announced names may say more than its visible text: the inbox's
   * cards are announced as name, status and unread count, and "Create ticket" as what it does,
   * in the product's own words, so the experimental label-in-name rule is left off there.
   */
  announcedNames?: true;
  /** Starts from where the screen before it left the page, so it runs right after that one. */
  continues?: true;
}

/** The customer opened for the detail screens: whoever the list shows first. */
const firstCustomerRow = (page: Page) =>
  page.getByRole('table', { name: 'Customers' }).locator('tbody tr').first();

const main = (page: Page, title: string) => page.getByRole('main', { name: `${title} workspace` });

async function workspaceScreen(page: Page, path: string, title: string) {
  await page.goto(`/#/app/${path}`);
  await expect(main(page, title)).toBeVisible();
  await expect(page.getByRole('banner').getByRole('heading', { name: title })).toBeVisible();
}

async function closeLayer(page: Page) {
  await page.keyboard.press('Escape');
  await expect(page.getByRole('dialog').or(page.getByRole('menu'))).toHaveCount(0);
}

/** Signed out, in the order a newcomer meets them; ends in the new workspace. */
const publicScreens: Screen[] = [
  {
    name: 'landing page',
    show: async (page) => {
      await page.goto('/#/');
      await expect(page.getByRole('heading', { name: 'Corvel CRM', level: 1 })).toBeVisible();
    },
  },
  {
    name: 'sign-in dialog',
    show: async (page) => {
      await page.goto('/#/login');
      await expect(page.getByRole('dialog', { name: 'Sign in to your workspace' })).toBeVisible();
      await page.getByRole('button', { name: 'Sign in to a specific workspace' }).click();
      await expect(page.getByLabel('Workspace URL')).toBeVisible();
    },
  },
  {
    name: 'sign-in dialog with a refused password',
    show: async (page) => {
      await page.getByLabel('Workspace URL').fill(demo.slug);
      await page.getByLabel('Work email').fill(demo.owner);
      await page.getByLabel('Password').fill('not-the-password');
      await page.getByRole('button', { name: 'Sign in', exact: true }).click();
      await expect(page.getByRole('alert')).toContainText("didn't match");
    },
  },
  {
    name: 'registration: organization',
    show: async (page, scheme) => {
      await page.goto('/#/register');
      await page.getByLabel('Organization name').fill(`Tausi Crafts ${scheme}`);
      await expect(page.getByLabel('Workspace URL')).toHaveValue(`tausi-crafts-${scheme}`);
    },
  },
  {
    name: 'registration: you',
    show: async (page) => {
      await page.keyboard.press('Enter');
      await expect(page.getByLabel('First name')).toBeFocused();
      await page.getByLabel('First name').fill('Neema');
      await page.getByLabel('Last name').fill('Achieng');
    },
  },
  {
    name: 'registration: password',
    show: async (page, scheme) => {
      await page.getByLabel('Work email').fill(`neema.${scheme}@tausicrafts.co.ke`);
      await page.getByRole('button', { name: 'Continue' }).click();
      await expect(page.getByLabel('Password')).toBeVisible();
      await page.getByLabel('Password').fill('tausi-2026-secure');
    },
  },
  {
    name: 'registration: ready',
    show: async (page) => {
      await page.keyboard.press('Enter');
      await expect(page.getByRole('heading', { name: 'Ready' })).toBeVisible();
    },
  },
  {
    name: 'setup guide',
    show: async (page) => {
      await page.getByRole('button', { name: 'Launch workspace' }).click();
      await expect(
        page.getByRole('dialog', { name: 'Link your WhatsApp Business number' }),
      ).toBeVisible();
    },
  },
];

/** Signed in as the demo owner, then as a viewer for what a viewer may not see. */
const workspaceScreens: Screen[] = [
  {
    name: 'dashboard',
    show: async (page) => {
      await workspaceScreen(page, 'dashboard', 'Dashboard');
      await expect(page.getByRole('list', { name: 'Recent audit activity' })).toBeVisible();
    },
  },
  {
    name: 'analytics',
    show: async (page) => {
      await workspaceScreen(page, 'analytics', 'Analytics');
      await expect(page.getByRole('table', { name: 'Agent performance metrics' })).toBeVisible();
    },
  },
  { name: 'placeholder', show: (page) => workspaceScreen(page, 'broadcasts', 'Broadcasts') },
  {
    name: 'command palette',
    show: async (page) => {
      await workspaceScreen(page, 'customers', 'Customers');
      await page.keyboard.press('Control+k');
      await page.getByRole('combobox').fill('a');
      await expect(page.getByRole('option').first()).toBeVisible();
    },
  },
  {
    name: 'templates with the editor open',
    show: async (page) => {
      await workspaceScreen(page, 'templates', 'Templates');
      await expect(
        page.getByRole('table', { name: 'Templates' }).locator('tbody tr').first(),
      ).toBeVisible();
      await page.getByRole('button', { name: 'New template' }).click();
      const editor = page.getByRole('dialog', { name: 'Create template' });
      await editor.getByLabel(/^Body/).fill('Hello {{1}}, your order {{2}} is ready.');
      await editor.getByRole('button', { name: 'Create template' }).click();
      await expect(editor.getByRole('alert').first()).toHaveText('Template name is required.');
    },
  },
  {
    name: 'segments with the builder open',
    show: async (page) => {
      await workspaceScreen(page, 'segments', 'Segments');
      await expect(
        page.getByRole('table', { name: 'Segments table' }).locator('tbody tr').first(),
      ).toBeVisible();
      await page.getByRole('button', { name: 'New segment' }).click();
      const builder = page.getByRole('dialog', { name: 'Create segment' });
      await builder.getByRole('button', { name: 'Add rule' }).click();
      await builder.getByLabel('Rule 1 value').fill('VIP');
      await expect(builder.getByTestId('segment-estimate')).toHaveText(/^[\d,]+ customers?$/);
      await builder.getByRole('button', { name: 'Create segment' }).click();
      await expect(builder.getByRole('alert').first()).toHaveText('Segment name is required.');
    },
  },
  {
    name: 'automations with the create dialog open',
    show: async (page) => {
      await workspaceScreen(page, 'automations', 'Automations');
      await expect(
        page.getByRole('table', { name: 'Automation rules table' }).locator('tbody tr').first(),
      ).toBeVisible();
      await page.getByRole('button', { name: 'Create rule' }).click();
      const dialog = page.getByRole('dialog', { name: 'Create automation draft' });
      await dialog.getByLabel(/^Name/).fill('Follow up new customers');
      await expect(dialog.getByRole('button', { name: 'Create draft' })).toBeEnabled();
    },
  },
  {
    name: 'customers list',
    show: async (page) => {
      await workspaceScreen(page, 'customers', 'Customers');
      await expect(page.getByText(/^\d+ customers?$/)).toBeVisible();
      await expect(firstCustomerRow(page)).toBeVisible();
    },
  },
  {
    name: 'customer form dialog',
    continues: true,
    show: async (page) => {
      await page.getByRole('button', { name: 'Create customer' }).first().click();
      await expect(page.getByRole('dialog', { name: 'Create customer' })).toBeVisible();
    },
  },
  {
    name: 'customer form dialog refusing an empty save',
    continues: true,
    show: async (page) => {
      const form = page.getByRole('dialog', { name: 'Create customer' });
      await form.getByRole('button', { name: 'Save customer' }).click();
      await expect(form.getByRole('alert').first()).toBeVisible();
    },
  },
  {
    name: 'customer detail',
    continues: true,
    show: async (page) => {
      await closeLayer(page);
      // The name cell's button opens the profile.
      await firstCustomerRow(page).locator('td:nth-child(2) button').click();
      await expect(main(page, 'Customer detail')).toBeVisible();
      await expect(page.getByRole('button', { name: 'Edit customer' })).toBeVisible();
      await expect(page.getByRole('textbox', { name: 'Add a customer note' })).toBeVisible();
    },
  },
  {
    name: 'archive confirmation',
    continues: true,
    show: async (page) => {
      await page.getByRole('button', { name: 'Archive customer' }).click();
      await expect(page.getByRole('dialog', { name: /^Archive / })).toBeVisible();
    },
  },
  {
    name: 'audit log',
    show: async (page) => {
      await closeLayer(page);
      await workspaceScreen(page, 'audit', 'Audit log');
      await expect(
        page.getByRole('table', { name: 'Audit events' }).locator('tbody tr'),
      ).toHaveCount(20);
    },
  },
  {
    name: 'audit event',
    continues: true,
    show: async (page) => {
      await page
        .getByRole('button', { name: /^Open audit event / })
        .first()
        .click();
      await expect(main(page, 'Audit event')).toBeVisible();
      await expect(page.getByText('Audit events cannot be edited or deleted')).toBeVisible();
    },
  },
  {
    name: 'tickets list with the new ticket form',
    show: async (page) => {
      await workspaceScreen(page, 'tickets', 'Tickets');
      await expect(page.getByText(/^\d+ tickets$/)).toBeVisible();
      await page.getByRole('button', { name: 'New ticket' }).first().click();
      await expect(page.getByRole('form', { name: 'New ticket' })).toBeVisible();
    },
  },
  {
    name: 'ticket detail',
    continues: true,
    show: async (page) => {
      await page
        .getByRole('table', { name: 'Tickets' })
        .getByRole('button', { name: /^TKT-/ })
        .first()
        .click();
      await expect(main(page, 'Ticket detail')).toBeVisible();
      await expect(page.getByRole('heading', { name: 'Activity', exact: true })).toBeVisible();
    },
  },
  {
    name: 'tasks with the new task form',
    show: async (page) => {
      await workspaceScreen(page, 'tasks', 'Tasks');
      await expect(page.getByText(/^\d+ tasks$/)).toBeVisible();
      await page.getByRole('button', { name: 'Create task' }).first().click();
      await expect(page.getByRole('form', { name: 'New task' })).toBeVisible();
    },
  },
  {
    name: 'orders list',
    show: async (page) => {
      await workspaceScreen(page, 'orders', 'Orders');
      await expect(page.getByText(/^[\d,]+ orders$/)).toBeVisible();
    },
  },
  {
    name: 'order form dialog',
    continues: true,
    show: async (page) => {
      await page.getByRole('button', { name: 'Create order' }).first().click();
      const form = page.getByRole('dialog', { name: 'Create order' });
      await expect(form).toBeVisible();
      await form.getByRole('button', { name: 'Add product' }).click();
    },
  },
  {
    name: 'order detail',
    continues: true,
    show: async (page) => {
      await closeLayer(page);
      await page
        .getByRole('table', { name: 'Orders table' })
        .getByRole('button', { name: /^ORD-/ })
        .first()
        .click();
      await expect(page.getByRole('complementary', { name: 'Order summary' })).toBeVisible();
      await expect(page.getByRole('heading', { name: /^Line items/ })).toBeVisible();
    },
  },
  {
    name: 'products list with the product form',
    show: async (page) => {
      await closeLayer(page);
      await workspaceScreen(page, 'products', 'Products');
      await expect(page.getByText(/^[\d,]+ products?$/)).toBeVisible();
      await page.getByRole('button', { name: 'Create product' }).first().click();
      const form = page.getByRole('dialog', { name: 'Create product' });
      await expect(form).toBeVisible();
      await form.getByLabel('Variant entry').fill('Grey|GR-1|1500|3');
      await form.getByRole('button', { name: 'Add variant' }).click();
      await expect(form.getByRole('list', { name: 'Variants' })).toBeVisible();
    },
  },
  {
    name: 'product detail',
    continues: true,
    show: async (page) => {
      await closeLayer(page);
      await page
        .getByRole('table', { name: 'Products table' })
        .locator('tbody tr')
        .first()
        .getByRole('button')
        .first()
        .click();
      await expect(page.getByRole('complementary', { name: 'Product summary' })).toBeVisible();
      await expect(page.getByRole('heading', { name: /^Variants/ })).toBeVisible();
      await expect(page.getByRole('heading', { name: 'Stock history' })).toBeVisible();
    },
  },
  {
    name: 'catalogues list with the catalogue form',
    show: async (page) => {
      await closeLayer(page);
      await workspaceScreen(page, 'catalogues', 'Catalogues');
      await expect(page.getByText(/^\d+ catalogues?$/)).toBeVisible();
      await page.getByRole('button', { name: 'Create catalogue' }).first().click();
      const form = page.getByRole('dialog', { name: 'Create catalogue' });
      await expect(form.getByRole('checkbox').first()).toBeVisible();
    },
  },
  {
    name: 'catalogue detail',
    continues: true,
    show: async (page) => {
      await closeLayer(page);
      await page
        .getByRole('table', { name: 'Catalogues table' })
        .locator('tbody tr')
        .first()
        .getByRole('button')
        .first()
        .click();
      await expect(main(page, 'Catalogue detail')).toBeVisible();
      await expect(page.getByRole('heading', { name: /^Products \(\d+\)$/ })).toBeVisible();
    },
  },
  {
    name: 'inbox with a conversation open',
    announcedNames: true,
    show: async (page) => {
      await workspaceScreen(page, 'inbox', 'Inbox');
      await expect(page).toHaveURL(/#\/app\/inbox\/[^/]+$/);
      await expect(page.getByLabel('Message timeline')).toBeVisible();
      await expect(page.getByRole('form', { name: 'Composer' })).toBeVisible();
    },
  },
  {
    name: 'AI copilot',
    show: async (page) => {
      await workspaceScreen(page, 'copilot', 'AI Copilot');
      await expect(page.getByRole('list', { name: 'Active safety controls' })).toBeVisible();
    },
  },
  {
    name: 'settings overview',
    show: async (page) => {
      await workspaceScreen(page, 'settings/overview', 'Settings');
      await expect(page.getByRole('heading', { name: /^Setup readiness: / })).toBeVisible();
    },
  },
  {
    name: 'settings: organization profile',
    show: async (page) => {
      await workspaceScreen(page, 'settings/profile', 'Settings');
      await expect(page.getByLabel('Organization name')).not.toHaveValue('');
    },
  },
  {
    name: 'settings: business hours',
    show: async (page) => {
      await workspaceScreen(page, 'settings/business-hours', 'Settings');
      await expect(page.getByLabel('Monday opening time')).toBeVisible();
    },
  },
  {
    name: 'settings: notifications',
    show: async (page) => {
      await workspaceScreen(page, 'settings/notifications', 'Settings');
      const table = page.getByRole('table', { name: 'Notification preferences' });
      await expect(table.getByRole('checkbox').first()).toBeVisible();
    },
  },
  {
    name: 'settings: appearance',
    show: async (page) => {
      await workspaceScreen(page, 'settings/appearance', 'Settings');
      await expect(page.getByLabel('Text size')).toBeVisible();
    },
  },
  {
    name: 'role detail with unsaved edits',
    show: async (page) => {
      await closeLayer(page);
      await workspaceScreen(page, 'roles', 'Roles');
      await page
        .getByRole('table', { name: 'Roles table' })
        .getByRole('row')
        .filter({ has: page.getByText('Custom', { exact: true }) })
        .first()
        .getByRole('link')
        .click();
      await expect(main(page, 'Role detail')).toBeVisible();
      await page.getByRole('group', { name: 'Audit' }).getByRole('checkbox').last().click();
      await expect(page.getByRole('button', { name: 'Save permissions' })).toBeVisible();
    },
  },
  {
    name: 'leaving a role with unsaved edits',
    continues: true,
    show: async (page) => {
      await page.getByRole('link', { name: 'Roles', exact: true }).click();
      await expect(page.getByRole('dialog', { name: 'Leave without saving?' })).toBeVisible();
    },
  },
  {
    name: 'roles list with the role editor open',
    continues: true,
    show: async (page) => {
      await page.getByRole('button', { name: 'Discard changes' }).click();
      await expect(main(page, 'Roles')).toBeVisible();
      await expect(page.getByText(/^\d+ roles?$/)).toBeVisible();
      await page.getByRole('button', { name: 'Create role' }).first().click();
      const editor = page.getByRole('dialog', { name: 'Create role' });
      await editor.getByRole('button', { name: 'Save role' }).click();
      await expect(editor.getByText('Role name is required.')).toBeVisible();
    },
  },
  {
    name: 'team with the invite dialog open',
    show: async (page) => {
      await workspaceScreen(page, 'team', 'Team');
      await expect(
        page.getByRole('table', { name: 'Team members table' }).locator('tbody tr').first(),
      ).toBeVisible();
      await page.getByRole('button', { name: 'Invite member' }).click();
      await expect(page.getByRole('dialog', { name: 'Invite team member' })).toBeVisible();
    },
  },
  {
    name: 'invitation link page',
    continues: true,
    show: async (page, scheme) => {
      const dialog = page.getByRole('dialog', { name: 'Invite team member' });
      await dialog.getByLabel('Email address').fill(`axe-${scheme}@example.co.ke`);
      await dialog.getByRole('button', { name: 'Create invitation' }).click();
      const ready = page.getByRole('dialog', { name: 'Invitation link ready' });
      const link = await ready.getByLabel('Invitation link').inputValue();
      await ready.getByRole('button', { name: 'Done' }).click();
      await page.goto(`/${link.slice(link.indexOf('#'))}`);
      await expect(page.getByLabel('Password')).toBeVisible();
    },
  },
  {
    name: 'member page',
    show: async (page) => {
      await workspaceScreen(page, 'team', 'Team');
      await page.getByRole('link', { name: 'Kiprono Kibet' }).click();
      await expect(page.getByRole('heading', { name: 'Kiprono Kibet', level: 1 })).toBeVisible();
      await expect(page.getByRole('heading', { name: 'Effective permissions' })).toBeVisible();
    },
  },
  {
    name: 'settings: integrations',
    // A connection's actions are announced with the connection they act on.
    announcedNames: true,
    show: async (page) => {
      await workspaceScreen(page, 'settings/integrations', 'Settings');
      await expect(
        page.getByRole('list', { name: 'WhatsApp connections' }).getByRole('article').first(),
      ).toBeVisible();
    },
  },
  {
    name: 'page not found',
    show: async (page) => {
      await workspaceScreen(page, 'nothing-here', 'Page not found');
      await expect(page.getByRole('link', { name: 'Go to the dashboard' })).toBeVisible();
    },
  },
  {
    name: 'notifications panel',
    continues: true,
    show: async (page) => {
      await page.getByRole('button', { name: /^Notifications/ }).click();
      await expect(page.getByRole('dialog', { name: 'Notifications' })).toBeVisible();
    },
  },
  {
    name: 'user menu',
    continues: true,
    show: async (page) => {
      await closeLayer(page);
      await page.getByRole('button', { name: /^User menu for / }).click();
      await expect(page.getByRole('menuitem', { name: 'Log out' })).toBeVisible();
    },
  },
  {
    name: 'theme menu',
    continues: true,
    show: async (page) => {
      await closeLayer(page);
      await page.getByRole('button', { name: /^Theme: / }).click();
      await expect(page.getByRole('menuitemradio', { name: 'Dark' })).toBeVisible();
    },
  },
  {
    name: 'access restricted',
    show: async (page) => {
      await closeLayer(page);
      await page.getByRole('button', { name: /^User menu for / }).click();
      await page.getByRole('menuitem', { name: 'Log out' }).click();
      await expect(page).toHaveURL(/#\/login$/);
      await signIn(page, demo.viewer);
      await page.goto('/#/app/audit');
      await expect(page.getByRole('heading', { name: 'Access restricted' })).toBeVisible();
    },
  },
];

/** The serious and critical violations on the page now, one line per element. */
async function violations(page: Page, screen: Screen): Promise<string[]> {
  const results = await new AxeBuilder({ page })
    // The application has no frames: run axe in the page itself rather than finishing each run
    // in a fresh blank page, which doubled the time of every check.
    .setLegacyMode()
    // Off by default while axe calls it experimental; speech users depend on it.
    .options({
      rules: { 'label-content-name-mismatch': { enabled: screen.announcedNames !== true } },
      // Only violations are read: axe then keeps one example of each passing rule instead of
      // every element it checked, which is most of its time on a long screen.
      resultTypes: ['violations'],
    })
    .analyze();
  return results.violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')

    .flatMap((violation) =>
      violation.nodes.map((node) => {
        const detail = [...node.any, ...node.all, ...node.none]
          .map((check) => check.message)
          .join(' ');
        return `${violation.id} (${violation.impact}) at ${node.target.join(' ')}: ${detail}`;
      }),
    );
}

async function auditScreens(page: Page, scheme: Scheme, screens: Screen[]) {
  const found: Record<string, string[]> = {};
  for (const screen of screens) {
    await test.step(screen.name, async () => {
      await screen.show(page, scheme);
      const lines = await violations(page, screen);
      if (lines.length > 0) found[screen.name] = lines;
    });
  }
  expect(found, `violations in ${scheme}`).toEqual({});
}

/**
 * The workspace screens in runs of about five, each signed in afresh, so one slow screen or
 * one failure stays within its run; a screen that continues from the one before never starts
 * a run.
 */
function runsOf(screens: Screen[], size = 5): Screen[][] {
  const runs: Screen[][] = [];
  for (const screen of screens) {
    const last = runs.at(-1);
    if (last && (screen.continues || last.length < size)) last.push(screen);
    else runs.push([screen]);
  }
  return runs;
}

for (const scheme of ['light', 'dark'] as const) {
  test.describe(`in ${scheme}`, () => {
    test.beforeEach(async ({ page }) => {
      // Signing in puts each person's saved preferences on the page: the demo people keep the
      // system scheme and normal motion, so the system is asked for the scheme under test and
      // for reduced motion.
      await page.emulateMedia({ colorScheme: scheme, reducedMotion: 'reduce' });
      await page.addInitScript((value) => {
        window.localStorage.setItem('corvel-crm-color-scheme', value);
        // Layers that fade in would otherwise be measured halfway.
        document.documentElement.setAttribute('data-reduce-motion', 'true');
      }, scheme);
    });

    test('the public pages and a first sign-in pass axe', async ({ page }) => {
      test.setTimeout(180_000);
      await auditScreens(page, scheme, publicScreens);
    });

    for (const run of runsOf(workspaceScreens)) {
      test(`the workspace screens from ${run[0]!.name} pass axe`, async ({ page }) => {
        await signIn(page);
        await expect(page.locator('[data-theme]').first()).toHaveAttribute('data-theme', scheme);
        await auditScreens(page, scheme, run);
      });
    }
  });
}
