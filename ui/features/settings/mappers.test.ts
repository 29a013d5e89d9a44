import {
  businessHoursError,
  changedSettings,
  initialOrganizationSettings,
  initialUserPreferences,
  preferencesChangesBody,
  preferencesFromWire,
  settingsChangesBody,
  settingsFromWire,
  ticketTargetErrors,
} from '@/features/settings/mappers';
import type { BusinessHoursDay, Weekday } from '@/features/settings/types';
import { preferencesWire, settingsWire } from '@/test/wire/settings';

const NOW = new Date('2026-12-16T08:00:00Z');

const day = (name: Weekday, enabled: boolean, openTime = '09:00', closeTime = '17:00') =>
  ({ day: name, enabled, openTime, closeTime }) satisfies BusinessHoursDay;

describe('business-hours validation', () => {
  it.each<[string, BusinessHoursDay[], string | null]>([
    ['a normal week', [day('monday', true), day('sunday', false)], null],
    [
      'Monday opening after it closes',
      [day('monday', true, '17:00', '09:00'), day('tuesday', true)],
      'Monday closes before it opens.',
    ],
    [
      'opening and closing at once',
      [day('friday', true, '09:00', '09:00')],
      'Friday closes before it opens.',
    ],
    // Checked in week order, whatever order the list holds.
    [
      'two backward days',
      [day('wednesday', true, '18:00', '08:00'), day('tuesday', true, '12:00', '11:59')],
      'Tuesday closes before it opens.',
    ],
    ['a backward closed day', [day('monday', true), day('sunday', false, '18:00', '08:00')], null],
    [
      'no open day',
      [day('monday', false), day('tuesday', false)],
      'Enable at least one open day before saving business hours.',
    ],
    ['an empty list', [], 'Enable at least one open day before saving business hours.'],
  ])('%s', (_, days, message) => {
    expect(businessHoursError(days)).toBe(message);
  });
});

describe('the ticket targets', () => {
  it.each<[number, number, object | null]>([
    [1, 1, null],
    [168, 1440, null],
    [0, 60, { slaHours: 'SLA warning window must be between 1 and 168 hours.' }],
    [169, 60, { slaHours: 'SLA warning window must be between 1 and 168 hours.' }],
    [24.5, 60, { slaHours: 'SLA warning window must be between 1 and 168 hours.' }],
    [24, 0, { firstResponseMinutes: 'First response target must be between 1 and 1440 minutes.' }],
    [
      24,
      1441,
      { firstResponseMinutes: 'First response target must be between 1 and 1440 minutes.' },
    ],
    [
      NaN,
      NaN,
      {
        slaHours: 'SLA warning window must be between 1 and 168 hours.',
        firstResponseMinutes: 'First response target must be between 1 and 1440 minutes.',
      },
    ],
  ])('%s h and %s min', (hours, minutes, errors) => {
    expect(ticketTargetErrors(hours, minutes)).toEqual(errors);
  });
});

describe('the organization settings mapping', () => {
  it('reads every field of an answer, with the service-side name and version', () => {
    const held = settingsFromWire(
      settingsWire(),
      initialOrganizationSettings(),
      'Session name',
      NOW,
    );
    expect(held).toMatchObject({
      organizationName: 'Savanna Home & Living',
      workspaceName: 'savanna-home',
      supportEmail: 'support@savannahome.co.ke',
      defaultTicketPriority: 'normal',
      slaHours: 24,
      version: 3,
      updatedAt: NOW.toISOString(),
    });
    expect(held.businessHours[0]).toEqual(day('monday', true, '08:00', '18:00'));
    expect(held.businessHours).toHaveLength(7);
  });

  it.each([
    ['sunday', 'sunday'],
    ['monday', 'monday'],
    ['Sunday', 'monday'],
    ['saturday', 'monday'],
    [null, 'monday'],
  ])('takes week_starts_on %s as %s', (wire, held) => {
    const mapped = settingsFromWire(
      settingsWire({ week_starts_on: wire }),
      initialOrganizationSettings(),
      '',
    );
    expect(mapped.weekStartsOn).toBe(held);
  });

  it('keeps held values the answer leaves out and falls back to the session name', () => {
    const held = {
      ...initialOrganizationSettings(),
      supportEmail: 'held@example.com',
      slaHours: 12,
    };
    const mapped = settingsFromWire(
      { customer_archive_behavior: 'archived', default_ticket_priority: 'medium' },
      held,
      'Session name',
    );
    expect(mapped).toMatchObject({
      organizationName: 'Session name',
      supportEmail: 'held@example.com',
      slaHours: 12,
      customerArchiveBehavior: 'hide',
      defaultTicketPriority: 'normal',
    });
  });

  it('sends only the fields given, under their wire names, with the held version', () => {
    expect(
      settingsChangesBody(
        {
          organizationName: 'Savanna Living',
          weekStartsOn: 'sunday',
          businessHours: [day('monday', true, '08:00', '12:30')],
        },
        3,
      ),
    ).toEqual({
      organization_name: 'Savanna Living',
      week_starts_on: 'sunday',
      business_hours: [{ day: 'monday', enabled: true, open_time: '08:00', close_time: '12:30' }],
      expected_version: 3,
    });
    // Read-only and client-only fields never travel.
    expect(
      settingsChangesBody({ workspaceName: 'x', defaultOrderStatus: 'paid' } as never, null),
    ).toEqual({});
  });

  it('finds what a form changed against the held record', () => {
    const held = settingsFromWire(settingsWire(), initialOrganizationSettings(), '');
    expect(changedSettings(held, { country: 'Kenya', currency: 'UGX', slaHours: 24 })).toEqual({
      currency: 'UGX',
    });
  });
});

describe('the preferences mapping', () => {
  it.each([
    [{ theme: 'dark', font_size: 'large' }, 'dark', 'large'],
    [{ theme: 'light', font_size: 'small' }, 'light', 'small'],
    [{ theme: 'sepia', font_size: 'huge' }, 'system', 'medium'],
    [{ theme: null, font_size: null }, 'system', 'medium'],
  ])('%j holds %s and %s', (wire, appearance, fontSize) => {
    const mapped = preferencesFromWire(preferencesWire(wire), initialUserPreferences(), 'u-1');
    expect(mapped).toMatchObject({ appearance, fontSize, userId: 'u-1' });
  });

  it.each([
    [false, 'none', 'none'],
    [false, 'weekly', 'none'],
    [true, 'none', 'daily'],
    [true, 'weekly', 'weekly'],
  ])('email_notifications %s turns a held %s summary into %s', (email, held, summary) => {
    const mapped = preferencesFromWire(
      preferencesWire({ email_notifications: email }),
      { ...initialUserPreferences(), emailSummaryPreference: held },
      'u-1',
    );
    expect(mapped.emailSummaryPreference).toBe(summary);
  });

  it('reads the notification table and sends it back whole, without labels', () => {
    const mapped = preferencesFromWire(
      preferencesWire({
        notification_preferences: [
          { event: 'task_due', label: 'Task due', channels: { in_app: true, email_mock: true } },
        ],
      }),
      initialUserPreferences(),
      'u-1',
    );
    expect(mapped.notificationPreferences).toEqual([
      {
        event: 'task_due',
        label: 'Task due',
        channels: { in_app: true, desktop_mock: false, sound_mock: false, email_mock: true },
      },
    ]);
    expect(
      preferencesChangesBody({
        compactMode: true,
        fontSize: 'large',
        notificationPreferences: mapped.notificationPreferences,
      }),
    ).toEqual({
      compact_mode: true,
      font_size: 'large',
      notification_preferences: [
        {
          event: 'task_due',
          channels: { in_app: true, desktop_mock: false, sound_mock: false, email_mock: true },
        },
      ],
    });
  });
});
