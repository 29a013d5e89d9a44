// Organization settings and preferences as the service sends them, for tests: a whole valid
// record, changed by what the test is about.
import type {
  BusinessHoursWire,
  NotificationPreferenceWire,
  OrganizationSettingsWire,
  PreferencesWire,
} from '@/features/settings/mappers';

const day = (
  name: string,
  enabled: boolean,
  open = '08:00',
  close = '18:00',
): BusinessHoursWire => ({
  day: name,
  enabled,
  open_time: open,
  close_time: close,
});

export const weekdayHoursWire = (): BusinessHoursWire[] => [
  day('monday', true),
  day('tuesday', true),
  day('wednesday', true),
  day('thursday', true),
  day('friday', true),
  day('saturday', true, '09:00', '14:00'),
  day('sunday', false, '09:00', '13:00'),
];

export const settingsWire = (
  extra: Partial<OrganizationSettingsWire> = {},
): OrganizationSettingsWire => ({
  organization_name: 'Savanna Home & Living',
  workspace_name: 'savanna-home',
  support_email: 'support@savannahome.co.ke',
  support_phone: '+254 700 123 456',
  country: 'Kenya',
  currency: 'KES',
  timezone: 'Africa/Nairobi',
  locale: 'en-KE',
  date_format: 'DD/MM/YYYY',
  time_format: '24h',
  week_starts_on: 'monday',
  business_hours: weekdayHoursWire(),
  customer_archive_behavior: 'hide',
  auto_assign: false,
  default_conversation_status: 'open',
  allow_ticket_creation_from_inbox: true,
  allow_broadcasts: true,
  default_ticket_priority: 'normal',
  default_ticket_category: 'general',
  sla_hours: 24,
  first_response_minutes: 60,
  require_notes_on_close: false,
  version: 3,
  updated_at: '2026-12-16T07:30:00Z',
  ...extra,
});

const EVENTS: [string, string][] = [
  ['conversation_assigned', 'Conversation assigned to me'],
  ['conversation_message', 'New message in my conversations'],
  ['ticket_assigned', 'Ticket assigned to me'],
  ['task_due', 'Task due'],
  ['order_paid', 'Order paid'],
  ['broadcast_finished', 'Broadcast finished'],
];

export const notificationRowsWire = (): NotificationPreferenceWire[] =>
  EVENTS.map(([event, label]) => ({
    event,
    label,
    channels: { in_app: true, desktop_mock: false, sound_mock: false, email_mock: false },
  }));

export const preferencesWire = (extra: Partial<PreferencesWire> = {}): PreferencesWire => ({
  membership_id: 'm-wanjiru',
  theme: 'system',
  font_size: 'medium',
  compact_mode: false,
  reduce_motion: false,
  sidebar_collapsed: false,
  default_landing_page: '/app/dashboard',
  email_notifications: false,
  notification_preferences: notificationRowsWire(),
  updated_at: null,
  ...extra,
});
