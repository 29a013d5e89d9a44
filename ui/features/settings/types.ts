export type Weekday =
  'monday' | 'tuesday' | 'wednesday' | 'thursday' | 'friday' | 'saturday' | 'sunday';

export interface BusinessHoursDay {
  day: Weekday;
  enabled: boolean;
  /** `HH:MM` */
  openTime: string;
  closeTime: string;
}

export interface OrganizationSettings {
  organizationName: string;
  workspaceName: string;
  supportEmail: string;
  supportPhone: string;
  country: string;
  currency: string;
  timezone: string;
  locale: string;
  dateFormat: 'DD/MM/YYYY' | 'MM/DD/YYYY' | 'YYYY-MM-DD';
  timeFormat: '24h' | '12h';
  weekStartsOn: 'monday' | 'sunday';
  defaultTicketPriority: string;
  defaultTicketCategory: string;
  autoAssign: boolean;
  slaHours: number;
  firstResponseMinutes: number;
  requireNotesOnClose: boolean;
  defaultConversationStatus: 'open' | 'pending';
  defaultOrderStatus: string;
  customerArchiveBehavior: 'hide' | 'show';
  allowBroadcasts: boolean;
  allowTicketCreationFromInbox: boolean;
  businessHours: BusinessHoursDay[];
  /** Set whenever an answer is mapped. */
  updatedAt?: string;
}

export type NotificationChannel = 'in_app' | 'desktop_mock' | 'sound_mock' | 'email_mock';

export interface NotificationPreference {
  event: string;
  label: string;
  channels: Partial<Record<NotificationChannel, boolean>>;
}

export type Appearance = 'system' | 'light' | 'dark';

export interface UserPreferences {
  userId: string;
  appearance: Appearance;
  fontSize: 'small' | 'medium' | 'large';
  compactMode: boolean;
  reduceMotion: boolean;
  sidebarDefaultCollapsed: boolean;
  defaultLandingPage: string;
  emailSummaryPreference: string;
  notificationPreferences: NotificationPreference[];
  timezone: string;
  language: string;
  dateFormat: string;
  timeFormat: string;
  desktopNotifications: boolean;
  soundNotifications: boolean;
  /** Set whenever an answer is mapped. */
  updatedAt?: string;
}
