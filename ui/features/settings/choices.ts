// The choices the settings forms offer, with their labels.
import type {
  ArchiveBehavior,
  ColorSchemeChoice,
  ConversationStart,
  DateFormat,
  FontSizeChoice,
  LandingPage,
  TicketPriority,
  TimeFormat,
  WeekStart,
} from '@/features/settings/types';

export interface Choice<T extends string> {
  value: T;
  label: string;
}

export const DATE_FORMATS: readonly Choice<DateFormat>[] = [
  { value: 'DD/MM/YYYY', label: 'DD/MM/YYYY' },
  { value: 'MM/DD/YYYY', label: 'MM/DD/YYYY' },
  { value: 'YYYY-MM-DD', label: 'YYYY-MM-DD' },
];

export const WEEK_STARTS: readonly Choice<WeekStart>[] = [
  { value: 'monday', label: 'Monday' },
  { value: 'sunday', label: 'Sunday' },
];

export const TICKET_PRIORITIES: readonly Choice<TicketPriority>[] = [
  { value: 'low', label: 'Low' },
  { value: 'normal', label: 'Normal' },
  { value: 'high', label: 'High' },
  { value: 'urgent', label: 'Urgent' },
];

export const CONVERSATION_STARTS: readonly Choice<ConversationStart>[] = [
  { value: 'open', label: 'Open' },
  { value: 'pending', label: 'Pending' },
];

export const ARCHIVE_BEHAVIORS: readonly Choice<ArchiveBehavior>[] = [
  { value: 'hide', label: 'Hide from lists' },
  { value: 'show', label: 'Show with archived label' },
];

export const APPEARANCE_CHOICES: readonly Choice<ColorSchemeChoice>[] = [
  { value: 'system', label: 'System default' },
  { value: 'light', label: 'Light' },
  { value: 'dark', label: 'Dark' },
];

export const FONT_SIZES: readonly Choice<FontSizeChoice>[] = [
  { value: 'small', label: 'Small' },
  { value: 'medium', label: 'Medium' },
  { value: 'large', label: 'Large' },
];

export const LANDING_PAGES: readonly Choice<LandingPage>[] = [
  { value: '/app/dashboard', label: 'Dashboard' },
  { value: '/app/inbox', label: 'Inbox' },
  { value: '/app/customers', label: 'Customers' },
  { value: '/app/tickets', label: 'Tickets' },
];

/** Time formats: the organization profile spells the 12-hour clock out a little more. */
export const timeFormats = (twelveHour: string): readonly Choice<TimeFormat>[] => [
  { value: '24h', label: '24-hour' },
  { value: '12h', label: twelveHour },
];
