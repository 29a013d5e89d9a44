import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '@/app/store';
import type { OrganizationSettingsWire, PreferencesWire } from '@/features/settings/mappers';
import { fakeFetch, json, type SentRequest } from '@/test/fetch-fake';
import { renderAt, signInAs } from '@/test/render-app';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { preferencesWire, settingsWire } from '@/test/wire/settings';
// Loaded up front, so the route's lazy screen resolves at once in every test.
import '@/features/settings/settings-screen';

const OWNER = [
  'settings.view',
  'settings.manage_general',
  'settings.manage_workflows',
  'settings.manage_notifications',
  'settings.manage_appearance',
  'settings.manage_security',
  'settings.manage_whatsapp',
];

/** The service's settings and preferences; a PATCH answers the record with the body applied. */
function service(extra: Record<string, RouteAnswer> = {}) {
  let settings = settingsWire();
  let preferences = preferencesWire();
  return fakeFetch(
    routes({
      'GET /api/v1/organization/settings': () => json(settings),
      'PATCH /api/v1/organization/settings': (request) => {
        const { expected_version: _, ...changes } = bodyOf(request) as OrganizationSettingsWire & {
          expected_version?: number;
        };
        settings = { ...settings, ...changes, version: (settings.version ?? 0) + 1 };
        return json(settings);
      },
      'GET /api/v1/preferences': () => json(preferences),
      'PATCH /api/v1/preferences': (request) => {
        preferences = { ...preferences, ...(bodyOf(request) as PreferencesWire) };
        return json(preferences);
      },
      'POST /api/v1/auth/logout-others': () => json({ sign_ins_ended: 2 }),
      'POST /api/v1/auth/logout': () => new Response(null, { status: 204 }),
      ...extra,
    }),
  );
}

const sectionNav = () => screen.getByRole('navigation', { name: 'Settings sections' });
const navLabels = () =>
  within(sectionNav())
    .getAllByRole('link')
    .map((link) => link.textContent);
const writes = (sent: readonly SentRequest[]) =>
  calls(sent).filter((call) => !call.startsWith('GET'));
const loaded = () => waitFor(() => expect(useAppStore.getState().settingsState).toBe('success'));

describe('the Settings screen', () => {
  it.each([
    ['/app/settings', '/app/settings/overview', 'Overview'],
    ['/app/settings/anything-unknown', '/app/settings/overview', 'Overview'],
    ['/app/settings/whatsapp', '/app/settings/integrations', 'Integrations'],
    ['/app/settings/general', '/app/settings/profile', 'General settings'],
    ['/app/settings/workflows', '/app/settings/tasks-tickets', 'Tasks and tickets'],
  ])('replaces %s with %s', async (path, replaced, heading) => {
    signInAs(OWNER);
    service();
    const router = renderAt(path);
    expect(await screen.findByRole('heading', { name: heading, level: 2 })).toBeVisible();
    expect(router.state.location.pathname).toBe(replaced);
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it('lists only the sections the person may open, and restricts the others', async () => {
    signInAs(OWNER.filter((key) => key !== 'settings.manage_security'));
    service();
    renderAt('/app/settings/security');
    expect(
      await screen.findByText(
        'You need the "settings.manage_security" permission to view this section.',
      ),
    ).toBeVisible();
    expect(navLabels()).not.toContain('Security');
    expect(navLabels()).not.toContain('Data & privacy');
    expect(navLabels()).toHaveLength(14);
    expect(screen.queryByRole('button', { name: 'Sign out' })).toBeNull();
  });

  it('searches sections and topics, and a topic hit opens its section focused', async () => {
    signInAs(OWNER);
    service();
    const router = renderAt('/app/settings/overview');
    const user = userEvent.setup();
    await user.type(await screen.findByRole('searchbox', { name: 'Search settings' }), 'sla');
    expect(await screen.findByText('1 section matches, 1 setting matches')).toBeVisible();
    expect(navLabels()).toEqual(['Tasks & tickets']);

    await user.click(screen.getByRole('button', { name: /SLA and ticket closure/ }));
    expect(router.state.location.pathname).toBe('/app/settings/tasks-tickets');
    expect(screen.getByText(/Focused setting:/).textContent).toBe(
      'Focused setting: SLA and ticket closure. SLA warning hours, first-response target, and close-note requirement.',
    );
    // The search is cleared: every section is listed again.
    expect(navLabels()).toHaveLength(16);
    expect(within(sectionNav()).getByRole('link', { current: 'page' })).toHaveTextContent(
      'Tasks & tickets',
    );

    await user.type(screen.getByRole('searchbox', { name: 'Search settings' }), 'qqq');
    expect(await screen.findByText('No matching setting sections')).toBeVisible();
  });

  it('asks before leaving unsaved organization details, and saves the name it was given', async () => {
    signInAs(OWNER);
    const { sent } = service();
    const router = renderAt('/app/settings/profile');
    const user = userEvent.setup();
    await loaded();
    const name = screen.getByLabelText('Organization name');
    expect(name).toHaveValue('Savanna Home & Living');
    expect(screen.getByLabelText(/Workspace URL/)).toHaveValue('app.corvelcrm.com/savanna-home');

    await user.clear(name);
    await user.type(name, 'Savanna Living');
    await user.click(within(sectionNav()).getByRole('link', { name: 'Localization' }));
    const dialog = await screen.findByRole('dialog', { name: 'Unsaved changes' });
    await user.click(within(dialog).getByRole('button', { name: 'Stay on this page' }));
    expect(router.state.location.pathname).toBe('/app/settings/profile');
    expect(screen.getByLabelText('Organization name')).toHaveValue('Savanna Living');

    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await waitFor(() => expect(writes(sent)).toEqual(['PATCH /api/v1/organization/settings']));
    expect(bodyOf(sent.find((r) => r.method === 'PATCH'))).toEqual({
      organization_name: 'Savanna Living',
      expected_version: 3,
    });
    expect(await screen.findByLabelText('Organization name')).toHaveValue('Savanna Living');
    expect(useAppStore.getState().session?.organization.name).toBe('Savanna Living');

    // Saved: nothing to guard any more.
    await user.click(within(sectionNav()).getByRole('link', { name: 'Localization' }));
    expect(router.state.location.pathname).toBe('/app/settings/localization');
  });

  it('discards unsaved details when asked and completes the move', async () => {
    signInAs(OWNER);
    const { sent } = service();
    const router = renderAt('/app/settings/profile');
    const user = userEvent.setup();
    await loaded();
    await user.type(screen.getByLabelText('Support phone'), '7');
    await user.click(within(sectionNav()).getByRole('link', { name: 'Business hours' }));
    expect(router.state.location.pathname).toBe('/app/settings/profile');
    await user.click(await screen.findByRole('button', { name: 'Discard changes' }));
    expect(router.state.location.pathname).toBe('/app/settings/business-hours');
    expect(writes(sent)).toEqual([]);
  });

  it('shows the service’s refusal above the organization form', async () => {
    signInAs(OWNER);
    service({
      'PATCH /api/v1/organization/settings': () =>
        json(
          { detail: 'Enter a valid support email address.', field: 'support_email' },
          422,
          'Unprocessable Entity',
        ),
    });
    renderAt('/app/settings/profile');
    const user = userEvent.setup();
    await loaded();
    const email = screen.getByLabelText('Support email');
    await user.clear(email);
    await user.type(email, 'not-an-address');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Enter a valid support email address.',
    );
    expect(screen.getByLabelText('Support email')).toHaveValue('not-an-address');
  });

  it('refuses business hours that close before they open, then saves the fixed week', async () => {
    signInAs(OWNER);
    const { sent } = service();
    renderAt('/app/settings/business-hours');
    const user = userEvent.setup();
    const opens = await screen.findByLabelText('Monday opening time');
    const save = screen.getByRole('button', { name: 'Save business hours' });
    expect(save).toBeDisabled();
    expect(screen.getByLabelText('Sunday opening time')).toBeDisabled();

    await user.clear(opens);
    await user.type(opens, '19:00');
    await user.click(save);
    expect(await screen.findByRole('alert')).toHaveTextContent('Monday closes before it opens.');
    expect(writes(sent)).toEqual([]);

    await user.clear(opens);
    await user.type(opens, '07:30');
    await user.click(screen.getByRole('checkbox', { name: 'Sunday' }));
    await user.click(save);
    await waitFor(() => expect(writes(sent)).toEqual(['PATCH /api/v1/organization/settings']));
    const body = bodyOf(sent.find((r) => r.method === 'PATCH')) as {
      business_hours: { day: string; enabled: boolean; open_time: string }[];
    };
    expect(body.business_hours).toHaveLength(7);
    expect(body.business_hours[0]).toMatchObject({ day: 'monday', open_time: '07:30' });
    expect(body.business_hours[6]).toMatchObject({ day: 'sunday', enabled: true });
    // The answer starts the form again: nothing left to save.
    await waitFor(() => expect(save).toBeDisabled());
  });

  it('refuses ticket targets out of range without asking the service', async () => {
    signInAs(OWNER);
    const { sent } = service();
    renderAt('/app/settings/tasks-tickets');
    const user = userEvent.setup();
    await loaded();
    expect(screen.getByLabelText('Default ticket priority')).toHaveValue('normal');
    const sla = screen.getByLabelText('SLA warning window, hours');
    const response = screen.getByLabelText('First response target, minutes');
    expect(sla).toHaveValue(24);
    await user.clear(sla);
    await user.type(sla, '169');
    await user.clear(response);
    await user.click(screen.getByRole('button', { name: 'Save ticket defaults' }));
    expect(
      await screen.findByText('SLA warning window must be between 1 and 168 hours.'),
    ).toBeVisible();
    expect(
      screen.getByText('First response target must be between 1 and 1440 minutes.'),
    ).toBeVisible();
    expect(writes(sent)).toEqual([]);

    await user.clear(sla);
    await user.type(sla, '48');
    await user.type(response, '30');
    await user.click(screen.getByRole('button', { name: 'Save ticket defaults' }));
    await waitFor(() => expect(writes(sent)).toHaveLength(1));
    expect(bodyOf(sent.find((r) => r.method === 'PATCH'))).toEqual({
      sla_hours: 48,
      first_response_minutes: 30,
      expected_version: 3,
    });
  });

  it('saves the appearance and puts it on the document', async () => {
    signInAs(OWNER);
    const { sent } = service();
    renderAt('/app/settings/appearance');
    const user = userEvent.setup();
    const root = document.documentElement;
    await waitFor(() => expect(root).toHaveAttribute('data-density', 'comfortable'));
    expect(screen.queryByRole('button', { name: 'Save preferences' })).toBeNull();

    await user.click(await screen.findByRole('checkbox', { name: 'Compact mode' }));
    await user.selectOptions(screen.getByLabelText('Text size'), 'large');
    // Nothing reaches the document before the save.
    expect(root).toHaveAttribute('data-density', 'comfortable');
    await user.click(screen.getByRole('button', { name: 'Save preferences' }));
    await waitFor(() => expect(root).toHaveAttribute('data-density', 'compact'));
    expect(root).toHaveAttribute('data-font-size', 'large');
    expect(bodyOf(sent.find((r) => r.method === 'PATCH'))).toEqual({
      theme: 'system',
      font_size: 'large',
      compact_mode: true,
      sidebar_collapsed: false,
      reduce_motion: false,
      default_landing_page: '/app/dashboard',
    });
    expect(screen.queryByRole('button', { name: 'Save preferences' })).toBeNull();
    root.removeAttribute('data-density');
    root.removeAttribute('data-font-size');
  });

  it('lists the notification events with a toggle per channel, saved as ticked', async () => {
    signInAs(OWNER);
    const { sent } = service();
    renderAt('/app/settings/notifications');
    const user = userEvent.setup();
    const table = await screen.findByRole('table', { name: 'Notification preferences' });
    await waitFor(() => expect(within(table).getAllByRole('row')).toHaveLength(7));
    expect(
      within(table)
        .getAllByRole('columnheader')
        .map((cell) => cell.textContent),
    ).toEqual(['Event', 'In-app', 'Desktop', 'Sound', 'Email']);

    const toggle = screen.getByRole('checkbox', { name: 'Order paid - Email' });
    expect(toggle).not.toBeChecked();
    await user.click(toggle);
    await waitFor(() => expect(writes(sent)).toEqual(['PATCH /api/v1/preferences']));
    expect(toggle).toBeChecked();
  });

  it('signs out every other session and stays signed in here', async () => {
    signInAs(OWNER);
    const { sent } = service();
    const router = renderAt('/app/settings/security');
    const user = userEvent.setup();

    await user.click(await screen.findByRole('button', { name: 'Sign out all other sessions' }));
    let dialog = await screen.findByRole('dialog', { name: 'Sign out all other sessions' });
    expect(dialog).toHaveTextContent('You stay signed in here.');
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(writes(sent)).toEqual([]);

    await user.click(screen.getByRole('button', { name: 'Sign out all other sessions' }));
    dialog = await screen.findByRole('dialog', { name: 'Sign out all other sessions' });
    const confirm = within(dialog).getByRole('button', { name: 'Sign out other sessions' });
    expect(confirm).toHaveFocus();
    await user.click(confirm);
    await waitFor(() => expect(writes(sent)).toEqual(['POST /api/v1/auth/logout-others']));
    expect(useAppStore.getState().session).not.toBeNull();
    expect(router.state.location.pathname).toBe('/app/settings/security');
    expect(useAppStore.getState().toast).toMatchObject({ title: 'Other sessions signed out' });

    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    dialog = await screen.findByRole('dialog', { name: 'Sign out' });
    await user.click(within(dialog).getByRole('button', { name: 'Sign out' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/login'));
    expect(useAppStore.getState().session).toBeNull();
    expect(writes(sent)).toContain('POST /api/v1/auth/logout');
  });
});

describe('the preferences in the workspace', () => {
  const root = document.documentElement;
  afterEach(() => {
    root.removeAttribute('data-density');
    root.removeAttribute('data-font-size');
    window.localStorage.clear();
  });

  it('puts the account’s preferences on the document when the workspace opens', async () => {
    signInAs(['dashboard.view']);
    service({
      'GET /api/v1/preferences': () =>
        json(preferencesWire({ compact_mode: true, font_size: 'small' })),
    });
    renderAt('/app/dashboard');
    await waitFor(() => expect(root).toHaveAttribute('data-density', 'compact'));
    expect(root).toHaveAttribute('data-font-size', 'small');
  });

  it('saves a scheme picked in the top bar to the account', async () => {
    signInAs(['dashboard.view']);
    const { sent } = service();
    renderAt('/app/dashboard');
    const user = userEvent.setup();
    await waitFor(() => expect(root).toHaveAttribute('data-density', 'comfortable'));
    await user.click(screen.getByRole('button', { name: 'Theme: System' }));
    await user.click(await screen.findByRole('menuitemradio', { name: 'Dark' }));
    await waitFor(() => expect(writes(sent)).toEqual(['PATCH /api/v1/preferences']));
    expect(bodyOf(sent.find((r) => r.method === 'PATCH'))).toEqual({ theme: 'dark' });
    expect(screen.getByRole('button', { name: 'Theme: Dark' })).toBeVisible();
  });
});
