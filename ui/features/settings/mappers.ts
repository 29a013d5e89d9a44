// The wire mapping of the organization settings and the preferences, with their fallbacks, and
// the checks the settings forms make before they save.
import {
  NOTIFICATION_CHANNELS,
  WEEKDAYS,
  type BusinessHoursDay,
  type NotificationChannel,
  type NotificationPreference,
  type OrganizationSettings,
  type PreferenceChanges,
  type SettingsChanges,
  type UserPreferences,
  type Weekday,
} from '@/features/settings/types';

export interface BusinessHoursWire {
  day: string;
  enabled: boolean;
  open_time: string;
  close_time: string;
}

/** The answer of a read or a save of `/organization/settings`. */
export interface OrganizationSettingsWire {
  organization_name?: string | null;
  workspace_name?: string | null;
  support_email?: string | null;
  support_phone?: string | null;
  country?: string | null;
  currency?: string | null;
  timezone?: string | null;
  locale?: string | null;
  date_format?: string | null;
  time_format?: string | null;
  week_starts_on?: string | null;
  business_hours?: BusinessHoursWire[] | null;
  customer_archive_behavior?: string | null;
  auto_assign?: boolean | null;
  default_conversation_status?: string | null;
  allow_ticket_creation_from_inbox?: boolean | null;
  allow_broadcasts?: boolean | null;
  default_ticket_priority?: string | null;
  default_ticket_category?: string | null;
  sla_hours?: number | null;
  first_response_minutes?: number | null;
  require_notes_on_close?: boolean | null;
  version?: number | null;
  updated_at?: string | null;
}

export const initialOrganizationSettings = (): OrganizationSettings => ({
  organizationName: '',
  workspaceName: '',
  supportEmail: '',
  supportPhone: '',
  country: '',
  currency: 'KES',
  timezone: 'Africa/Nairobi',
  locale: 'en-KE',
  dateFormat: 'DD/MM/YYYY',
  timeFormat: '24h',
  weekStartsOn: 'monday',
  defaultTicketPriority: 'normal',
  defaultTicketCategory: 'general',
  autoAssign: false,
  slaHours: 24,
  firstResponseMinutes: 60,
  requireNotesOnClose: false,
  defaultConversationStatus: 'open',
  customerArchiveBehavior: 'hide',
  allowBroadcasts: true,
  allowTicketCreationFromInbox: true,
  businessHours: [],
  version: null,
  updatedAt: '',
});

const text = (value: unknown, held: string) => (typeof value === 'string' ? value : held);
const flag = (value: unknown, held: boolean) => (typeof value === 'boolean' ? value : held);
const count = (value: unknown, held: number) =>
  typeof value === 'number' && Number.isFinite(value) ? value : held;
function choice<T extends string>(value: unknown, allowed: readonly T[], held: T): T {
  return allowed.find((candidate) => candidate === value) ?? held;
}

const isWeekday = (value: unknown): value is Weekday => WEEKDAYS.some((day) => day === value);

function businessHoursFromWire(
  wire: readonly BusinessHoursWire[] | null | undefined,
  held: BusinessHoursDay[],
): BusinessHoursDay[] {
  if (!Array.isArray(wire)) return held;
  return wire.flatMap((entry) =>
    isWeekday(entry.day)
      ? [
          {
            day: entry.day,
            enabled: entry.enabled === true,
            openTime: text(entry.open_time, ''),
            closeTime: text(entry.close_time, ''),
          },
        ]
      : [],
  );
}

/**
 * The answer applied over the held record: what it leaves out stays. The organization's name is
 * the answer's; the session's stands in only when the answer has none.
 */
export function settingsFromWire(
  wire: OrganizationSettingsWire,
  held: OrganizationSettings,
  sessionOrganizationName: string,
  now: Date = new Date(),
): OrganizationSettings {
  const answeredName = typeof wire.organization_name === 'string' ? wire.organization_name : '';
  return {
    ...held,
    organizationName: answeredName || sessionOrganizationName || held.organizationName,
    workspaceName: text(wire.workspace_name, held.workspaceName),
    supportEmail: text(wire.support_email, held.supportEmail),
    supportPhone: text(wire.support_phone, held.supportPhone),
    country: text(wire.country, held.country),
    currency: text(wire.currency, held.currency),
    timezone: text(wire.timezone, held.timezone),
    locale: text(wire.locale, held.locale),
    dateFormat: choice(
      wire.date_format,
      ['DD/MM/YYYY', 'MM/DD/YYYY', 'YYYY-MM-DD'],
      held.dateFormat,
    ),
    timeFormat: choice(wire.time_format, ['24h', '12h'], held.timeFormat),
    weekStartsOn: wire.week_starts_on === 'sunday' ? 'sunday' : 'monday',
    autoAssign: flag(wire.auto_assign, held.autoAssign),
    slaHours: count(wire.sla_hours, held.slaHours),
    firstResponseMinutes: count(wire.first_response_minutes, held.firstResponseMinutes),
    requireNotesOnClose: flag(wire.require_notes_on_close, held.requireNotesOnClose),
    defaultTicketPriority: choice(
      wire.default_ticket_priority,
      ['low', 'normal', 'high', 'urgent'],
      held.defaultTicketPriority,
    ),
    defaultTicketCategory: text(wire.default_ticket_category, held.defaultTicketCategory),
    defaultConversationStatus: choice(
      wire.default_conversation_status,
      ['open', 'pending'],
      held.defaultConversationStatus,
    ),
    customerArchiveBehavior: wire.customer_archive_behavior === 'show' ? 'show' : 'hide',
    allowBroadcasts: flag(wire.allow_broadcasts, held.allowBroadcasts),
    allowTicketCreationFromInbox: flag(
      wire.allow_ticket_creation_from_inbox,
      held.allowTicketCreationFromInbox,
    ),
    businessHours: businessHoursFromWire(wire.business_hours, held.businessHours),
    version: typeof wire.version === 'number' ? wire.version : held.version,
    updatedAt: now.toISOString(),
  };
}

const WIRE_NAMES: { [K in keyof Required<SettingsChanges>]: string } = {
  organizationName: 'organization_name',
  supportEmail: 'support_email',
  supportPhone: 'support_phone',
  country: 'country',
  currency: 'currency',
  timezone: 'timezone',
  locale: 'locale',
  dateFormat: 'date_format',
  timeFormat: 'time_format',
  weekStartsOn: 'week_starts_on',
  autoAssign: 'auto_assign',
  slaHours: 'sla_hours',
  firstResponseMinutes: 'first_response_minutes',
  requireNotesOnClose: 'require_notes_on_close',
  defaultTicketPriority: 'default_ticket_priority',
  defaultTicketCategory: 'default_ticket_category',
  defaultConversationStatus: 'default_conversation_status',
  customerArchiveBehavior: 'customer_archive_behavior',
  allowBroadcasts: 'allow_broadcasts',
  allowTicketCreationFromInbox: 'allow_ticket_creation_from_inbox',
  businessHours: 'business_hours',
};

/** The body of a save: only the fields given, under their wire names. */
export function settingsChangesBody(
  changes: SettingsChanges,
  expectedVersion?: number | null,
): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  for (const [field, value] of Object.entries(changes) as [keyof SettingsChanges, unknown][]) {
    if (value === undefined || !Object.hasOwn(WIRE_NAMES, field)) continue;
    body[WIRE_NAMES[field]] =
      field === 'businessHours'
        ? (value as BusinessHoursDay[]).map((day) => ({
            day: day.day,
            enabled: day.enabled,
            open_time: day.openTime,
            close_time: day.closeTime,
          }))
        : value;
  }
  if (typeof expectedVersion === 'number') body.expected_version = expectedVersion;
  return body;
}

/** The fields whose value differs from the held record's: what a form needs to send. */
export function changedSettings<K extends keyof SettingsChanges>(
  held: OrganizationSettings,
  values: Pick<OrganizationSettings, K>,
): SettingsChanges {
  const changes: SettingsChanges = {};
  for (const field of Object.keys(values) as K[]) {
    if (JSON.stringify(values[field]) !== JSON.stringify(held[field])) {
      (changes as Record<K, unknown>)[field] = values[field];
    }
  }
  return changes;
}

export const capitalise = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

/** The days in week order, Monday first, as the section lists them. */
export function daysInWeekOrder(days: readonly BusinessHoursDay[]): BusinessHoursDay[] {
  return WEEKDAYS.flatMap((weekday) => days.filter((day) => day.day === weekday));
}

/** Why a schedule cannot be saved, or null. `HH:MM` texts compare as times do. */
export function businessHoursError(days: readonly BusinessHoursDay[]): string | null {
  const open = daysInWeekOrder(days).filter((day) => day.enabled);
  const backwards = open.find((day) => !(day.openTime < day.closeTime));
  if (backwards) return `${capitalise(backwards.day)} closes before it opens.`;
  if (open.length === 0) return 'Enable at least one open day before saving business hours.';
  return null;
}

export const SLA_HOURS_RANGE = { min: 1, max: 168 } as const;
export const FIRST_RESPONSE_RANGE = { min: 1, max: 1440 } as const;

const outside = (value: number, range: { min: number; max: number }) =>
  !Number.isInteger(value) || value < range.min || value > range.max;

/** Why the ticket targets cannot be saved, by field, or null when both are whole and in range. */
export function ticketTargetErrors(
  slaHours: number,
  firstResponseMinutes: number,
): { slaHours?: string; firstResponseMinutes?: string } | null {
  const errors: { slaHours?: string; firstResponseMinutes?: string } = {};
  if (outside(slaHours, SLA_HOURS_RANGE)) {
    errors.slaHours = 'SLA warning window must be between 1 and 168 hours.';
  }
  if (outside(firstResponseMinutes, FIRST_RESPONSE_RANGE)) {
    errors.firstResponseMinutes = 'First response target must be between 1 and 1440 minutes.';
  }
  return Object.keys(errors).length > 0 ? errors : null;
}

/** The answer of a read or a save of `/preferences`. */
export interface PreferencesWire {
  membership_id?: string | null;
  theme?: string | null;
  font_size?: string | null;
  compact_mode?: boolean | null;
  reduce_motion?: boolean | null;
  sidebar_collapsed?: boolean | null;
  default_landing_page?: string | null;
  email_notifications?: boolean | null;
  notification_preferences?: NotificationPreferenceWire[] | null;
  updated_at?: string | null;
}

export interface NotificationPreferenceWire {
  event: string;
  label?: string | null;
  channels?: Partial<Record<string, boolean>> | null;
}

export const initialUserPreferences = (): UserPreferences => ({
  userId: '',
  appearance: 'system',
  fontSize: 'medium',
  compactMode: false,
  reduceMotion: false,
  sidebarDefaultCollapsed: false,
  defaultLandingPage: '/app/dashboard',
  emailSummaryPreference: 'none',
  notificationPreferences: [],
  updatedAt: '',
});

function notificationPreferencesFromWire(
  wire: readonly NotificationPreferenceWire[] | null | undefined,
  held: NotificationPreference[],
): NotificationPreference[] {
  if (!Array.isArray(wire)) return held;
  return wire.flatMap((entry) => {
    if (typeof entry.event !== 'string' || entry.event === '') return [];
    const channels = Object.fromEntries(
      NOTIFICATION_CHANNELS.map(({ key }) => [key, entry.channels?.[key] === true]),
    ) as Record<NotificationChannel, boolean>;
    const label = typeof entry.label === 'string' && entry.label ? entry.label : entry.event;
    return [{ event: entry.event, label, channels }];
  });
}

/** The answer applied over the held preferences, with the fallbacks of unknown values. */
export function preferencesFromWire(
  wire: PreferencesWire,
  held: UserPreferences,
  userId: string,
  now: Date = new Date(),
): UserPreferences {
  const summary =
    wire.email_notifications === true
      ? held.emailSummaryPreference === 'none'
        ? 'daily'
        : held.emailSummaryPreference
      : 'none';
  return {
    ...held,
    userId,
    appearance: wire.theme === 'light' || wire.theme === 'dark' ? wire.theme : 'system',
    fontSize: wire.font_size === 'small' || wire.font_size === 'large' ? wire.font_size : 'medium',
    compactMode: wire.compact_mode === true,
    reduceMotion: wire.reduce_motion === true,
    sidebarDefaultCollapsed: wire.sidebar_collapsed === true,
    defaultLandingPage: choice(
      wire.default_landing_page,
      ['/app/dashboard', '/app/inbox', '/app/customers', '/app/tickets'],
      held.defaultLandingPage,
    ),
    emailSummaryPreference: summary,
    notificationPreferences: notificationPreferencesFromWire(
      wire.notification_preferences,
      held.notificationPreferences,
    ),
    updatedAt: now.toISOString(),
  };
}

/** The body of a preferences save: only the fields given; the notification table goes whole. */
export function preferencesChangesBody(changes: PreferenceChanges): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  if (changes.appearance !== undefined) body.theme = changes.appearance;
  if (changes.fontSize !== undefined) body.font_size = changes.fontSize;
  if (changes.compactMode !== undefined) body.compact_mode = changes.compactMode;
  if (changes.reduceMotion !== undefined) body.reduce_motion = changes.reduceMotion;
  if (changes.sidebarDefaultCollapsed !== undefined) {
    body.sidebar_collapsed = changes.sidebarDefaultCollapsed;
  }
  if (changes.defaultLandingPage !== undefined) {
    body.default_landing_page = changes.defaultLandingPage;
  }
  if (changes.notificationPreferences !== undefined) {
    body.notification_preferences = changes.notificationPreferences.map((row) => ({
      event: row.event,
      channels: { ...row.channels },
    }));
  }
  return body;
}

/** The held table with one channel of one event set. */
export function withNotificationChannel(
  rows: readonly NotificationPreference[],
  event: string,
  channel: NotificationChannel,
  enabled: boolean,
): NotificationPreference[] {
  return rows.map((row) =>
    row.event === event ? { ...row, channels: { ...row.channels, [channel]: enabled } } : row,
  );
}
