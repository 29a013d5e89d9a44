import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/app/store';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, unreachable } from '@/test/routes-fake';
import { preferencesWire, settingsWire } from '@/test/wire/settings';

const store = () => useAppStore.getState();
const root = document.documentElement;

beforeEach(() => {
  useAppStore.setState({ session: sessionFromMe(wanjiru) });
});

afterEach(() => {
  for (const name of ['data-density', 'data-font-size', 'data-reduce-motion']) {
    root.removeAttribute(name);
  }
  window.localStorage.clear();
});

describe('the preferences on the document', () => {
  it('holds and applies what the service answers', async () => {
    fakeFetch(
      routes({
        'GET /api/v1/preferences': () =>
          json(preferencesWire({ compact_mode: true, font_size: 'large', theme: 'dark' })),
      }),
    );
    await store().loadUserPreferences();
    expect(store().userPreferences).toMatchObject({
      userId: 'u-wanjiru',
      compactMode: true,
      fontSize: 'large',
      appearance: 'dark',
    });
    expect(store().userPreferences.notificationPreferences).toHaveLength(6);
    expect(root).toHaveAttribute('data-density', 'compact');
    expect(root).toHaveAttribute('data-font-size', 'large');
    expect(window.localStorage.getItem('corvel-crm-color-scheme')).toBe('dark');
  });

  it.each([
    ['the service is unreachable', unreachable],
    ['the service fails', () => json({ detail: 'boom' }, 500, 'Internal Server Error')],
  ])('still puts the held preferences on the document when %s', async (_, answer) => {
    fakeFetch(routes({ 'GET /api/v1/preferences': answer }));
    await store().loadUserPreferences();
    expect(root).toHaveAttribute('data-density', 'comfortable');
    expect(root).toHaveAttribute('data-font-size', 'medium');
    expect(root).not.toHaveAttribute('data-reduce-motion');
  });

  it('saves a channel toggle with the whole table, and puts it back when refused', async () => {
    let refuse = false;
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/preferences': () => json(preferencesWire()),
        'PATCH /api/v1/preferences': (request) => {
          if (refuse) return json({ detail: 'Unknown notification event: x.' }, 422);
          const rows = (bodyOf(request) as { notification_preferences: object[] })
            .notification_preferences;
          return json(
            preferencesWire({
              notification_preferences: rows.map((row, index) => ({
                ...row,
                label: preferencesWire().notification_preferences?.[index]?.label ?? null,
              })) as never,
            }),
          );
        },
      }),
    );
    await store().loadUserPreferences();
    const emailOf = (event: string) =>
      store().userPreferences.notificationPreferences.find((row) => row.event === event)?.channels
        .email_mock;

    await store().updateNotificationPreference('order_paid', 'email_mock', true);
    const body = bodyOf(sent.at(-1)) as { notification_preferences: { event: string }[] };
    expect(Object.keys(body)).toEqual(['notification_preferences']);
    expect(body.notification_preferences.map((row) => row.event)).toHaveLength(6);
    expect(emailOf('order_paid')).toBe(true);

    refuse = true;
    await store().updateNotificationPreference('task_due', 'email_mock', true);
    expect(emailOf('task_due')).toBe(false);
    expect(emailOf('order_paid')).toBe(true);
    expect(store().toast).toMatchObject({
      tone: 'error',
      title: 'Notification preference not saved',
      body: 'Unknown notification event: x.',
    });
  });
});

describe('the organization settings', () => {
  it('saves with the held version, holds the answer, and renames the session’s organization', async () => {
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/organization/settings': () => json(settingsWire()),
        'PATCH /api/v1/organization/settings': () =>
          json(settingsWire({ organization_name: 'Savanna Living', version: 4 })),
      }),
    );
    await store().loadOrganizationSettings();
    await store().saveOrganizationSettings({ organizationName: 'Savanna Living' });
    expect(calls(sent)).toEqual([
      'GET /api/v1/organization/settings',
      'PATCH /api/v1/organization/settings',
    ]);
    expect(bodyOf(sent[1])).toEqual({ organization_name: 'Savanna Living', expected_version: 3 });
    expect(store()).toMatchObject({
      settingsState: 'success',
      organizationSettings: { organizationName: 'Savanna Living', version: 4 },
      toast: { tone: 'success', title: 'Settings saved' },
    });
    expect(store().session?.organization.name).toBe('Savanna Living');
  });

  it('keeps the held record on a refused save and a failed load, and says so in the state', async () => {
    fakeFetch(
      routes({
        'GET /api/v1/organization/settings': () => json(settingsWire()),
        'PATCH /api/v1/organization/settings': () =>
          json({ detail: 'Monday closes before it opens.', field: 'business_hours' }, 422),
      }),
    );
    await store().loadOrganizationSettings();
    const held = store().organizationSettings;
    await expect(store().saveOrganizationSettings({ slaHours: 12 })).rejects.toMatchObject({
      status: 422,
    });
    expect(store().settingsState).toBe('error');
    expect(store().organizationSettings).toBe(held);

    fakeFetch(routes({ 'GET /api/v1/organization/settings': unreachable }));
    await store().loadOrganizationSettings();
    expect(store().settingsState).toBe('error');
    expect(store().organizationSettings).toBe(held);
  });
});
