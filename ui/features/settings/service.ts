// The organization settings and preferences services: stateless calls whose answers leave here
// in the wire shape, for the slices to apply over what they hold. Failures pass as `ApiError`.
import { apiClient } from '@/core/api-client';
import {
  preferencesChangesBody,
  settingsChangesBody,
  type OrganizationSettingsWire,
  type PreferencesWire,
} from '@/features/settings/mappers';
import type { PreferenceChanges, SettingsChanges } from '@/features/settings/types';

const SETTINGS_PATH = '/api/v1/organization/settings';
const PREFERENCES_PATH = '/api/v1/preferences';

export const organizationService = {
  getSettings: () => apiClient.get<OrganizationSettingsWire>(SETTINGS_PATH),

  updateSettings: (changes: SettingsChanges, expectedVersion?: number | null) =>
    apiClient.patch<OrganizationSettingsWire>(
      SETTINGS_PATH,
      settingsChangesBody(changes, expectedVersion),
    ),
};

export const preferencesService = {
  getPreferences: () => apiClient.get<PreferencesWire>(PREFERENCES_PATH),

  updatePreferences: (changes: PreferenceChanges) =>
    apiClient.patch<PreferencesWire>(PREFERENCES_PATH, preferencesChangesBody(changes)),
};

export const sessionService = {
  /** Ends every other sign-in of this account; this one keeps working. */
  signOutOthers: () => apiClient.post<{ sign_ins_ended?: number }>('/api/v1/auth/logout-others'),
};
