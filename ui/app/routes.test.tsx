import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, describe, expect, it } from 'vitest';
import { App } from '@/app/app';
import type { Role } from '@/core/permissions';
import { useAppStore } from '@/app/store';
import { authService, wanjiru } from '@/test/auth-fixtures';
import { fakeFetch } from '@/test/fetch-fake';
import {
  renderAt,
  signInAs as signIn,
  type TestRouter,
  preloadShellChunks,
} from '@/test/render-app';

beforeAll(preloadShellChunks, 30_000);

/** The workspace shows the screen of that title (whichever screen that is by now). */
const screenShown = async (title: string) =>
  expect(await screen.findByRole('main', { name: `${title} workspace` }, patiently)).toBeVisible();

/** Screens load as their own chunks; the machine may be busy. */
const patiently = { timeout: 3_000 };

const restricted = () => screen.queryByRole('heading', { name: 'Access restricted' });

const ownerRole = (permissions: string[]): Role => ({
  id: 'role-owner',
  name: 'Owner',
  description: '',
  type: 'owner',
  permissions,
  memberCount: 1,
  isDefault: false,
  isSystem: true,
  createdAt: '2026-01-01T00:00:00Z',
  updatedAt: '2026-01-01T00:00:00Z',
});

async function landsOn(router: TestRouter, pathname: string) {
  await waitFor(() => expect(router.state.location.pathname).toBe(pathname));
}

describe('signed out', () => {
  it.each(['/app/orders', '/app', '/app/nothing-here', '/elsewhere'])(
    '%s goes to sign-in, replacing the entry',
    async (path) => {
      const router = renderAt(path);
      await landsOn(router, '/login');
      expect(router.state.historyAction).toBe('REPLACE');
      expect(
        await screen.findByRole('dialog', { name: 'Sign in to your workspace' }),
      ).toBeVisible();
    },
  );

  it.each(['/', '/notifications', '/download'])('%s shows the landing page', async (path) => {
    renderAt(path);
    expect(await screen.findByRole('heading', { name: 'Corvel CRM' })).toBeVisible();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('hands the sign-in form to the store and moves into the workspace', async () => {
    const { sent } = fakeFetch(authService());
    const router = renderAt('/login');
    const user = userEvent.setup();

    await user.type(await screen.findByLabelText('Work email'), ' wanjiru@savannahome.co.ke ');
    await user.type(screen.getByLabelText('Password'), 'karibu');
    await user.click(screen.getByRole('button', { name: 'Sign in to a specific workspace' }));
    await user.type(screen.getByLabelText('Workspace URL'), 'Savanna-Home!');
    await user.click(screen.getByLabelText('Keep me signed in on this device'));
    await user.click(screen.getByRole('button', { name: 'Sign in' }));

    await landsOn(router, '/app/dashboard');
    expect(JSON.parse(String(sent[0]?.body))).toEqual({
      email: 'wanjiru@savannahome.co.ke',
      password: 'karibu',
      organization_slug: 'savanna-home',
      remember_me: false,
    });
    await screenShown('Dashboard');
  });

  it('shows a failed sign-in and empties the password', async () => {
    fakeFetch(authService());
    renderAt('/login');
    const user = userEvent.setup();

    await user.type(await screen.findByLabelText('Work email'), 'wanjiru@savannahome.co.ke');
    await user.type(screen.getByLabelText('Password'), 'wrong');
    await user.click(screen.getByRole('button', { name: 'Sign in' }));

    expect(await screen.findByRole('alert')).toHaveTextContent(
      "That email or password didn't match. Please try again.",
    );
    expect(screen.getByLabelText('Password')).toHaveValue('');
    expect(screen.getByLabelText('Work email')).toHaveValue('wanjiru@savannahome.co.ke');
  });
});

describe('signed in', () => {
  it.each([
    ['/', '/app/dashboard'],
    ['/login', '/app/dashboard'],
    ['/register', '/app/dashboard'],
    ['/notifications', '/app/dashboard'],
    ['/download', '/app/dashboard'],
    ['/somewhere/else', '/app/dashboard'],
    ['/app', '/app/dashboard'],
    ['/app/settings', '/app/settings/overview'],
  ])('%s redirects to %s, replacing the entry', async (path, target) => {
    signIn();
    const router = renderAt(path);
    await landsOn(router, target);
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it('shows the not-found screen inside the workspace for an unknown /app route', async () => {
    signIn();
    const router = renderAt('/app/warehouse/7');
    const main = await screen.findByRole('main', { name: 'Page not found workspace' });
    expect(await within(main).findByRole('heading', { name: 'Page not found' })).toBeVisible();
    expect(
      screen.getByText('This route is not part of the current Corvel CRM workspace.'),
    ).toBeVisible();
    expect(screen.getByText('Protected')).toBeVisible();
    expect(router.state.location.pathname).toBe('/app/warehouse/7');
  });

  it('reads /app/broadcasts/new as the new-broadcast screen, not a broadcast id', async () => {
    signIn(['broadcasts.view']);
    renderAt('/app/broadcasts/new');
    await screen.findByRole('heading', { name: 'Access restricted' });
    expect(screen.getByRole('main')).toHaveTextContent(
      'You need the "broadcasts.create" permission to view this section.',
    );
  });

  it('signs out to /login with the store reset', async () => {
    fakeFetch(authService());
    signIn();
    useAppStore.setState({ customerTotal: 12, sidebarCollapsed: true });
    const router = renderAt('/app/orders');

    const user = userEvent.setup();
    await user.click(
      await screen.findByRole('button', { name: 'User menu for Wanjiru Kamau, Owner' }),
    );
    await user.click(await screen.findByRole('menuitem', { name: 'Log out' }));

    await landsOn(router, '/login');
    expect(useAppStore.getState()).toMatchObject({
      session: null,
      customerTotal: 0,
      sidebarCollapsed: true,
    });
  });
});

describe('view keys', () => {
  it.each([
    ['/app/dashboard', 'dashboard.view'],
    ['/app/inbox', 'inbox.view'],
    ['/app/inbox/c-1', 'inbox.view'],
    ['/app/customers', 'customers.view'],
    ['/app/customers/c-1', 'customers.view'],
    ['/app/tasks', 'tasks.read'],
    ['/app/orders', 'orders.view'],
    ['/app/orders/o-1', 'orders.view'],
    ['/app/products', 'products.view'],
    ['/app/products/p-1', 'products.view'],
    ['/app/catalogues', 'catalogues.view'],
    ['/app/catalogues/k-1', 'catalogues.view'],
    ['/app/broadcasts', 'broadcasts.view'],
    ['/app/broadcasts/new', 'broadcasts.create'],
    ['/app/broadcasts/b-1', 'broadcasts.view'],
    ['/app/tickets', 'tickets.view'],
    ['/app/tickets/t-1', 'tickets.view'],
    ['/app/automations', 'automations.read'],
    ['/app/automations/a-1', 'automations.read'],
    ['/app/copilot', 'copilot.use'],
    ['/app/analytics', 'analytics.view'],
    ['/app/templates', 'templates.view'],
    ['/app/segments', 'segments.view'],
    ['/app/team', 'team.view'],
    ['/app/team/m-1', 'team.view'],
    ['/app/roles', 'roles.view'],
    ['/app/roles/r-1', 'roles.view'],
    ['/app/settings/overview', 'settings.view'],
    ['/app/audit', 'audit.view'],
    ['/app/audit/e-1', 'audit.view'],
  ])('%s needs %s', async (path, key) => {
    const restricted = `You need the "${key}" permission to view this section.`;
    signIn(['integrations.read_health']);
    const router = renderAt(path);
    expect(await screen.findByRole('heading', { name: 'Access restricted' })).toBeVisible();
    expect(screen.getByRole('main')).toHaveTextContent(restricted);
    expect(router.state.location.pathname).toBe(path);

    cleanup();
    signIn([key]);
    renderAt(path);
    // The screen itself (a placeholder or the real one) has drawn something.
    await waitFor(() => expect(screen.getByRole('main').textContent).not.toBe(''), patiently);
    expect(screen.getByRole('main')).not.toHaveTextContent(restricted);
  });

  it('a changed role reaches the screen shown at once, and the next one', async () => {
    signIn(['orders.view']);
    const router = renderAt('/app/orders');
    await screenShown('Orders');
    expect(restricted()).toBeNull();

    act(() => useAppStore.setState({ roles: [ownerRole(['customers.view'])] }));
    expect(await screen.findByRole('heading', { name: 'Access restricted' })).toBeVisible();

    await act(() => router.navigate('/app/customers'));
    await screenShown('Customers');
    expect(restricted()).toBeNull();
  });

  it('restricts every screen for a user without any permission', async () => {
    signIn([]);
    renderAt('/app/orders');
    await screen.findByRole('heading', { name: 'Access restricted' });
    expect(screen.getByRole('main')).toHaveTextContent(
      'You need the "orders.view" permission to view this section.',
    );
  });
});

describe('boot', () => {
  it('draws nothing until the restore ends, then shows the route in the address', async () => {
    window.location.hash = '#/app/orders';
    fakeFetch(authService());
    const boot = useAppStore.getState().restoreSession();

    const { container } = render(<App boot={boot} />);
    expect(container).toBeEmptyDOMElement();

    await screenShown('Orders');
    expect(window.location.hash).toBe('#/app/orders');
  });

  it('lands on sign-in when there is no session to restore', async () => {
    window.location.hash = '#/app/orders';
    fakeFetch(authService(wanjiru, { cookie: false }));

    render(<App boot={useAppStore.getState().restoreSession()} />);

    expect(await screen.findByRole('dialog', { name: 'Sign in to your workspace' })).toBeVisible();
    expect(window.location.hash).toBe('#/login');
  });
});
