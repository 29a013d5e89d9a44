import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '@/app/store';
import type { AppNotification } from '@/core/ui-slice';
import { TOAST_MS } from '@/shell/workspace/toast-host';
import { newApplicationRun, preloadShellChunks, renderAt, signInAs } from '@/test/render-app';

beforeAll(preloadShellChunks, 30_000);

const sidebar = () => screen.getByRole('navigation', { name: 'Authenticated CRM navigation' });
const mainArea = () => screen.getByRole('main');

async function openWorkspace(path: string, permissions?: string[]) {
  signInAs(permissions);
  const router = renderAt(path);
  // The workspace is its own chunk; under the setup guide it is hidden from assistive tech.
  await waitFor(
    () =>
      expect(document.querySelector('[aria-label="Authenticated CRM navigation"]')).not.toBeNull(),
    { timeout: 5_000 },
  );
  return router;
}

const allViews = [
  'dashboard.view',
  'inbox.view',
  'customers.view',
  'tasks.read',
  'orders.view',
  'products.view',
  'catalogues.view',
  'broadcasts.view',
  'tickets.view',
  'automations.read',
  'copilot.use',
  'analytics.view',
  'team.view',
  'settings.view',
];

describe('workspace frame', () => {
  it('lists the permitted items in their sections, settings at the foot', async () => {
    await openWorkspace('/app/orders', allViews);
    const groups = within(sidebar()).getAllByRole('group');
    expect(groups.map((group) => group.getAttribute('aria-labelledby'))).toHaveLength(5);
    expect(
      groups.map((group) => [
        within(group).getByText(/^[A-Z]/, { selector: 'p' }).textContent,
        within(group)
          .getAllByRole('link')
          .map((link) => link.textContent),
      ]),
    ).toEqual([
      ['Workspace', ['DashboardCtrl+1', 'InboxCtrl+2', 'CustomersCtrl+3', 'Tasks']],
      ['Commerce', ['OrdersCtrl+4', 'Products', 'Catalogues']],
      ['Engagement', ['Broadcasts', 'Tickets']],
      ['Intelligence', ['Automations', 'AI Copilot', 'Analytics']],
      ['Administration', ['Team']],
    ]);
    const footer = screen.getByRole('navigation', { name: 'Settings' });
    expect(within(footer).getByRole('link', { name: 'Settings' })).toHaveAttribute(
      'href',
      '/app/settings',
    );
    expect(within(sidebar()).getByRole('link', { name: 'Orders' })).toHaveAttribute(
      'aria-current',
      'page',
    );
    expect(within(sidebar()).getByRole('link', { name: 'Orders' })).toHaveAttribute(
      'aria-keyshortcuts',
      'Control+4',
    );
  });

  it('shows a user with only orders and settings just those, and Ctrl+2 still opens the inbox', async () => {
    const router = await openWorkspace('/app/orders', ['orders.view', 'settings.view']);
    const groups = within(sidebar()).getAllByRole('group');
    expect(groups).toHaveLength(1);
    expect(groups[0]).toHaveAccessibleName('Commerce');
    expect(
      within(groups[0]!)
        .getAllByRole('link')
        .map((link) => link.textContent),
    ).toEqual(['OrdersCtrl+4']);
    expect(
      within(screen.getByRole('navigation', { name: 'Settings' })).getByRole('link', {
        name: 'Settings',
      }),
    ).toBeVisible();

    fireEvent.keyDown(document.body, { key: '2', ctrlKey: true });
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/inbox'));
    expect(await within(mainArea()).findByText('Access restricted')).toBeVisible();
    expect(mainArea()).toHaveAccessibleName('Inbox workspace');
  });

  it.each([
    ['/app/roles/r-1', '/app/team', 'Role detail'],
    ['/app/roles', '/app/team', 'Roles'],
    ['/app/audit', '/app/settings', 'Audit log'],
    ['/app/audit/e-1', '/app/settings', 'Audit event'],
    ['/app/templates', null, 'Templates'],
    ['/app/teams', null, 'Page not found'],
    ['/app/customers/c-9', '/app/customers', 'Customer detail'],
    ['/app/settings/security', '/app/settings', 'Settings'],
    ['/app/broadcasts/new', '/app/broadcasts', 'New broadcast'],
  ])('on %s marks %s and reads %s', async (path, active, title) => {
    await openWorkspace(path, allViews);
    const current = screen
      .getAllByRole('link')
      .filter((link) => link.getAttribute('aria-current') === 'page')
      .map((link) => link.getAttribute('href'));
    expect(current).toEqual(active === null ? [] : [active]);
    expect(screen.getByRole('heading', { level: 1, name: title })).toBeVisible();
    expect(mainArea()).toHaveAccessibleName(`${title} workspace`);
  });

  it('collapses to icons with tooltips and back', async () => {
    const user = userEvent.setup();
    await openWorkspace('/app/dashboard', allViews);
    await user.click(screen.getByRole('button', { name: 'Collapse sidebar' }));
    expect(useAppStore.getState().sidebarCollapsed).toBe(true);
    expect(screen.queryByText('Customer operations')).toBeNull();
    expect(screen.queryByText('Ctrl+1')).toBeNull();

    await user.tab();
    const inbox = within(sidebar()).getByRole('link', { name: 'Inbox' });
    act(() => inbox.focus());
    expect(await screen.findByRole('tooltip', { name: 'Inbox' })).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Expand sidebar' }));
    expect(screen.getByText('Customer operations')).toBeVisible();
  });

  it('shows the offline banner while cached data is on screen', async () => {
    await openWorkspace('/app/dashboard');
    expect(screen.queryByText("You're offline — showing cached data")).toBeNull();
    act(() => useAppStore.getState().markEntityCacheState('orders', true));
    const banner = screen.getByText("You're offline — showing cached data");
    expect(banner).toBeVisible();
    expect(banner).toHaveAttribute('role', 'status');
  });

  it.each([
    { offline: false, live: 'reconnecting', shown: 'Live updates paused — reconnecting…' },
    { offline: false, live: 'connecting', shown: null },
    { offline: false, live: 'live', shown: null },
    // The cache's banner says more: without the service there is no stream either.
    { offline: true, live: 'reconnecting', shown: "You're offline — showing cached data" },
  ] as const)(
    'banner with offline $offline and live updates $live',
    async ({ offline, live, shown }) => {
      await openWorkspace('/app/dashboard');
      act(() => {
        useAppStore.getState().markEntityCacheState('orders', offline);
        useAppStore.getState().setLiveUpdates(live);
      });
      const banners = screen
        .queryAllByRole('status')
        .filter((region) => /offline|Live updates/.test(region.textContent ?? ''));
      expect(banners.map((banner) => banner.textContent)).toEqual(shown === null ? [] : [shown]);
    },
  );

  it('switches the colour theme and remembers it', async () => {
    const user = userEvent.setup();
    await openWorkspace('/app/dashboard');
    await user.click(screen.getByRole('button', { name: 'Theme: System' }));
    const menu = await screen.findByRole('menu');
    expect(within(menu).getByText('Color theme')).toBeVisible();
    await user.click(within(menu).getByRole('menuitemradio', { name: 'Dark' }));

    expect(screen.getByRole('button', { name: 'Theme: Dark' })).toBeVisible();
    expect(document.querySelector('[data-theme]')).toHaveAttribute('data-theme', 'dark');
    expect(window.localStorage.getItem('corvel-crm-color-scheme')).toBe('dark');
    window.localStorage.clear();
  });

  it('opens settings from the user menu', async () => {
    const user = userEvent.setup();
    const router = await openWorkspace('/app/dashboard', allViews);
    await user.click(screen.getByRole('button', { name: 'User menu for Wanjiru Kamau, Owner' }));
    const menu = await screen.findByRole('menu');
    expect(within(menu).getByText('Savanna Home & Living')).toBeVisible();
    await user.click(within(menu).getByRole('menuitem', { name: 'Settings' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/settings/overview'));
  });
});

describe('global keys', () => {
  it.each([
    ['1', '/app/dashboard'],
    ['2', '/app/inbox'],
    ['3', '/app/customers'],
    ['4', '/app/orders'],
    [',', '/app/settings/overview'],
  ])('Ctrl+%s goes to %s', async (key, path) => {
    const router = await openWorkspace('/app/tasks', allViews);
    const handled = !fireEvent.keyDown(document.body, { key, ctrlKey: true });
    expect(handled).toBe(true);
    await waitFor(() => expect(router.state.location.pathname).toBe(path));
  });

  it('opens the search with Ctrl or Meta+K outside text fields only; Escape closes from anywhere', async () => {
    const router = await openWorkspace('/app/dashboard');
    const field = document.createElement('input');
    mainArea().append(field);

    expect(fireEvent.keyDown(field, { key: 'k', ctrlKey: true })).toBe(true);
    expect(fireEvent.keyDown(field, { key: '3', metaKey: true })).toBe(true);
    const editable = document.createElement('div');
    editable.setAttribute('contenteditable', 'true');
    mainArea().append(editable);
    fireEvent.keyDown(editable, { key: 'k', ctrlKey: true });
    expect(useAppStore.getState().isSearchOpen).toBe(false);
    expect(router.state.location.pathname).toBe('/app/dashboard');

    expect(fireEvent.keyDown(document.body, { key: 'K', metaKey: true })).toBe(false);
    expect(useAppStore.getState().isSearchOpen).toBe(true);

    act(() => useAppStore.setState({ isNotificationsOpen: true }));
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(useAppStore.getState()).toMatchObject({
      isSearchOpen: false,
      isNotificationsOpen: false,
    });
  });

  it('opens the search from the top bar button', async () => {
    await openWorkspace('/app/dashboard');
    const button = screen.getByRole('button', {
      name: 'Search customers, conversations, orders, products...',
    });
    await userEvent.click(button);
    expect(useAppStore.getState().isSearchOpen).toBe(true);
  });
});

describe('toasts', () => {
  it('stays a full 4.2 s after being replaced', async () => {
    await openWorkspace('/app/dashboard');
    vi.useFakeTimers();
    act(() => useAppStore.getState().showToast('success', 'Order saved'));
    const host = screen.getByText('Order saved').closest('[role="status"]');
    expect(host).toHaveAttribute('aria-live', 'polite');

    act(() => vi.advanceTimersByTime(3_000));
    act(() => useAppStore.getState().showToast('error', 'Order not saved', 'Try again.'));
    expect(screen.queryByText('Order saved')).toBeNull();
    expect(screen.getByText('Try again.')).toBeVisible();

    act(() => vi.advanceTimersByTime(TOAST_MS - 1));
    expect(screen.getByText('Order not saved')).toBeVisible();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText('Order not saved')).toBeNull();
    expect(useAppStore.getState().toast).toBeNull();
  });

  it('is dismissed by its button', async () => {
    await openWorkspace('/app/dashboard');
    act(() => useAppStore.getState().showToast('info', 'Heads up'));
    await userEvent.click(screen.getByRole('button', { name: 'Dismiss notification' }));
    expect(useAppStore.getState().toast).toBeNull();
  });
});

describe('notifications', () => {
  const note = (id: string, read = false): AppNotification => ({
    id,
    kind: 'Order',
    title: `Order ${id} paid`,
    body: 'KES 4,500 received',
    route: `/app/orders/${id}`,
    read,
  });

  it('starts from the notification source and shows an empty panel with 0 unread', async () => {
    useAppStore.setState({ notifications: [note('left-over')] });
    await openWorkspace('/app/dashboard');
    expect(useAppStore.getState().notifications).toEqual([]);

    await userEvent.click(screen.getByRole('button', { name: 'Notifications' }));
    const panel = screen.getByRole('dialog', { name: 'Notifications' });
    expect(within(panel).getByText('0 unread')).toBeVisible();
    expect(within(panel).getByRole('list', { name: 'Notifications' })).toBeEmptyDOMElement();
    expect(panel).toHaveFocus();

    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Notifications' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Notifications' })).toHaveFocus();
  });

  it('counts the unread, marks all read, removes one and follows one', async () => {
    const user = userEvent.setup();
    const router = await openWorkspace('/app/dashboard');
    act(() => useAppStore.setState({ notifications: [note('a'), note('b'), note('c', true)] }));

    await user.click(screen.getByRole('button', { name: 'Notifications, 2 unread' }));
    const panel = screen.getByRole('dialog', { name: 'Notifications' });
    expect(within(panel).getByText('2 unread')).toBeVisible();

    await user.click(within(panel).getByRole('button', { name: 'Remove Order c paid' }));
    expect(within(panel).queryByText('Order c paid')).toBeNull();

    await user.click(within(panel).getByText('Order a paid').closest('button')!);
    expect(useAppStore.getState().notifications.find((n) => n.id === 'a')?.read).toBe(true);
    expect(screen.queryByRole('dialog', { name: 'Notifications' })).toBeNull();
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/orders/a'));

    await user.click(screen.getByRole('button', { name: 'Notifications, 1 unread' }));
    await user.click(screen.getByRole('button', { name: 'Mark all as read' }));
    expect(screen.getByText('0 unread')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Close notifications' }));
    expect(screen.queryByRole('dialog', { name: 'Notifications' })).toBeNull();
  });
});

describe('setup guide', () => {
  beforeEach(newApplicationRun);
  const guide = () => screen.getByRole('dialog', { name: /./ });

  it('shows once per run after an e-mail sign-in, step by step', async () => {
    const user = userEvent.setup();
    await openWorkspace('/app/dashboard', allViews);
    expect(
      await screen.findByRole('dialog', { name: 'Link your WhatsApp Business number' }),
    ).toBeVisible();
    expect(window.sessionStorage.getItem('og_shown')).toBe('1');
    expect(screen.getByText('Welcome, Savanna Home & Living.')).toBeVisible();
    expect(screen.getByText('Step 1 of 5 — Connect')).toBeVisible();
    expect(screen.getByText('1 of 5')).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Back' })).toBeNull();
    const steps = within(screen.getByRole('navigation', { name: 'Setup steps' }));
    expect(steps.getAllByRole('button').map((b) => b.textContent)).toEqual([
      '1Link your WhatsApp Business',
      '2Build your customer base',
      '3Set up your product',
      '4Invite your agents',
      '5Reach every customer at',
    ]);

    // The keyboard starts on the way forward and stays there from step to step.
    expect(screen.getByRole('button', { name: 'Next step' })).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(await screen.findByRole('dialog', { name: 'Build your customer base' })).toBeVisible();
    expect(screen.getByRole('button', { name: 'Next step' })).toHaveFocus();
    expect(screen.queryByText(/^Welcome,/)).toBeNull();
    expect(screen.getByText('2 of 5')).toBeVisible();
    expect(steps.getByRole('button', { name: /Link your/ })).toHaveTextContent('Done:');
    expect(steps.getByRole('button', { name: /Build your/ })).toHaveAttribute(
      'aria-current',
      'step',
    );

    await user.keyboard('{ArrowRight}');
    expect(
      await screen.findByRole('dialog', { name: 'Set up your product catalogue' }),
    ).toBeVisible();
    await user.keyboard('{ArrowLeft}');
    expect(await screen.findByRole('dialog', { name: 'Build your customer base' })).toBeVisible();
    await user.click(steps.getByRole('button', { name: /Reach every/ }));
    expect(
      await screen.findByRole('dialog', { name: 'Reach every customer at once' }),
    ).toBeVisible();
    await user.keyboard('{ArrowRight}');
    expect(guide()).toHaveAccessibleName('Reach every customer at once');
    expect(screen.getByRole('button', { name: 'Back' })).toBeVisible();

    await user.click(screen.getByRole('button', { name: 'Finish setup' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['the step button', 'Open WhatsApp Settings', '/app/settings/overview'],
    ['skip', 'Skip setup — explore first', '/app/dashboard'],
    ['the close button', 'Close setup guide', '/app/dashboard'],
  ])('closes with %s', async (_, button, path) => {
    const router = await openWorkspace('/app/dashboard', allViews);
    await userEvent.click(await screen.findByRole('button', { name: button }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(router.state.location.pathname).toBe(path));
  });

  it('closes with Escape and does not come back in the same run', async () => {
    await openWorkspace('/app/dashboard', allViews);
    await screen.findByRole('dialog', { name: 'Link your WhatsApp Business number' });
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();

    cleanup();
    await openWorkspace('/app/dashboard', allViews);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
