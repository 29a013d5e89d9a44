// The organization settings in the store: the held record and the one load state every
// settings form reads, so one save disables them all until it ends.
import type { CoreStore } from '@/core/core-store';
import type { SessionActions, SessionState } from '@/core/session-slice';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import type { UiActions } from '@/core/ui-slice';
import { initialOrganizationSettings, settingsFromWire } from '@/features/settings/mappers';
import { organizationService } from '@/features/settings/service';
import type { OrganizationSettings, SettingsChanges } from '@/features/settings/types';

export interface SettingsData {
  organizationSettings: OrganizationSettings;
  settingsState: LoadState;
}

export interface SettingsActions {
  /** A failure sets `settingsState` to `error` and leaves the held record as it was. */
  loadOrganizationSettings(): Promise<void>;
  /** Saves the given fields; a refusal sets `error` and reaches the caller. */
  saveOrganizationSettings(changes: SettingsChanges): Promise<OrganizationSettings>;
}

export type SettingsSlice = SettingsData & SettingsActions;

// The organization's data: the next person to sign in on this window must not see it.
export const initialSettingsData = (): SettingsData => ({
  organizationSettings: initialOrganizationSettings(),
  settingsState: 'idle',
});

type Needs = Pick<UiActions, 'showToast'> &
  Pick<SessionState, 'session'> &
  Pick<SessionActions, 'setSession'>;

export const settingsSlice = defineSlice<SettingsSlice, Needs>({
  name: 'settings',
  signedOut: initialSettingsData,
  create: (set, get) => {
    const hold = (answer: Parameters<typeof settingsFromWire>[0]) => {
      const session = get().session;
      const organizationSettings = settingsFromWire(
        answer,
        get().organizationSettings,
        session?.organization.name ?? '',
      );
      set({ organizationSettings, settingsState: 'success' });
      // A renamed organization reads the new name in the frame at once, not at the next sign-in.
      const name = organizationSettings.organizationName;
      if (session && name && name !== session.organization.name) {
        get().setSession({ ...session, organization: { ...session.organization, name } });
      }
      return organizationSettings;
    };

    return {
      ...initialSettingsData(),

      loadOrganizationSettings: async () => {
        set({ settingsState: 'loading' });
        try {
          hold(await organizationService.getSettings());
        } catch {
          set({ settingsState: 'error' });
        }
      },

      saveOrganizationSettings: async (changes) => {
        set({ settingsState: 'loading' });
        try {
          const saved = hold(
            await organizationService.updateSettings(changes, get().organizationSettings.version),
          );
          get().showToast('success', 'Settings saved');
          return saved;
        } catch (error) {
          set({ settingsState: 'error' });
          throw error;
        }
      },
    };
  },
});

export type SettingsStore = SettingsSlice & CoreStore;
export const useSettingsStore = storeView<SettingsStore>();
