// The organization's settings and the signed-in person's preferences, as the workspace holds them.

export const WEEKDAYS = [
  'monday',
  'tuesday',
  'wednesday',
  'thursday',
  'friday',
  'saturday',
  'sunday',
] as const;
export type Weekday = (typeof WEEKDAYS)[number];

export interface BusinessHoursDay {
  day: Weekday;
  enabled: boolean;
  /** `HH:MM`. */
  openTime: string;
  closeTime: string;
}

export type DateFormat = 'DD/MM/YYYY' | 'MM/DD/YYYY' | 'YYYY-MM-DD';
export type TimeFormat = '24h' | '12h';
export type WeekStart = 'monday' | 'sunday';
export type TicketPriority = 'low' | 'normal' | 'high' | 'urgent';
export type ConversationStart = 'open' | 'pending';
export type ArchiveBehavior = 'hide' | 'show';

export interface OrganizationSettings {
  organizationName: string;
  /** The workspace's address name, fixed at registration. */
  workspaceName: string;
  supportEmail: string;
  supportPhone: string;
  country: string;
  currency: string;
  timezone: string;
  locale: string;
  dateFormat: DateFormat;
  timeFormat: TimeFormat;
  weekStartsOn: WeekStart;
  defaultTicketPriority: TicketPriority;
  defaultTicketCategory: string;
  autoAssign: boolean;
  slaHours: number;
  firstResponseMinutes: number;
  requireNotesOnClose: boolean;
  defaultConversationStatus: ConversationStart;
  customerArchiveBehavior: ArchiveBehavior;
  allowBroadcasts: boolean;
  allowTicketCreationFromInbox: boolean;
  businessHours: BusinessHoursDay[];
  /** The service's version of the record, sent back so a save never overwrites a newer one. */
  version: number | null;
  updatedAt: string;
}

/** What a save may change: any of the editable fields. */
export type SettingsChanges = Partial<
  Omit<OrganizationSettings, 'workspaceName' | 'version' | 'updatedAt'>
>;

export type ColorSchemeChoice = 'system' | 'light' | 'dark';
export type FontSizeChoice = 'small' | 'medium' | 'large';
export type LandingPage = '/app/dashboard' | '/app/inbox' | '/app/customers' | '/app/tickets';

export const NOTIFICATION_CHANNELS = [
  { key: 'in_app', label: 'In-app' },
  { key: 'desktop_mock', label: 'Desktop' },
  { key: 'sound_mock', label: 'Sound' },
  { key: 'email_mock', label: 'Email' },
] as const;
export type NotificationChannel = (typeof NOTIFICATION_CHANNELS)[number]['key'];

export interface NotificationPreference {
  event: string;
  label: string;
  channels: Record<NotificationChannel, boolean>;
}

export interface UserPreferences {
  userId: string;
  appearance: ColorSchemeChoice;
  fontSize: FontSizeChoice;
  compactMode: boolean;
  reduceMotion: boolean;
  sidebarDefaultCollapsed: boolean;
  defaultLandingPage: LandingPage;
  /** `none`, or the schedule of the e-mail summary (`daily`…). */
  emailSummaryPreference: string;
  notificationPreferences: NotificationPreference[];
  updatedAt: string;
}

/** What the Appearance section saves, and the notification table sent whole. */
export type PreferenceChanges = Partial<
  Pick<
    UserPreferences,
    | 'appearance'
    | 'fontSize'
    | 'compactMode'
    | 'reduceMotion'
    | 'sidebarDefaultCollapsed'
    | 'defaultLandingPage'
    | 'notificationPreferences'
  >
>;
