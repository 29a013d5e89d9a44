import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { OrganizationSettings, UserPreferences } from '@/features/settings/types';

/** The organization's settings and the user's preferences; sign-out puts them back. */
export interface SettingsData {
  organizationSettings: OrganizationSettings;
  userPreferences: UserPreferences;
  settingsState: LoadState;
}

export type SettingsSlice = SettingsData;

export const defaultOrganizationSettings = (): OrganizationSettings => ({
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
  defaultTicketPriority: 'medium',
  defaultTicketCategory: 'general',
  autoAssign: false,
  slaHours: 24,
  firstResponseMinutes: 60,
  requireNotesOnClose: false,
  defaultConversationStatus: 'open',
  defaultOrderStatus: 'pending',
  customerArchiveBehavior: 'hide',
  allowBroadcasts: true,
  allowTicketCreationFromInbox: true,
  businessHours: [],
});

export const defaultUserPreferences = (): UserPreferences => ({
  userId: '',
  appearance: 'system',
  fontSize: 'medium',
  compactMode: false,
  reduceMotion: false,
  sidebarDefaultCollapsed: false,
  defaultLandingPage: '/app/dashboard',
  emailSummaryPreference: 'none',
  notificationPreferences: [],
  timezone: 'Africa/Nairobi',
  language: 'en',
  dateFormat: 'DD/MM/YYYY',
  timeFormat: '24h',
  desktopNotifications: false,
  soundNotifications: false,
});

export const initialSettingsData = (): SettingsData => ({
  organizationSettings: defaultOrganizationSettings(),
  userPreferences: defaultUserPreferences(),
  settingsState: 'idle',
});

export const createSettingsSlice: StateCreator<AppStore, [], [], SettingsSlice> = () =>
  initialSettingsData();
