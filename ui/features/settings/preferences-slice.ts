// The signed-in person's preferences in the store, and their effect on the document: density,
// text size, motion and colour scheme follow the held record after every load and save.
import { refusalText } from '@/core/api-client';
import type { SessionState } from '@/core/session-slice';
import { defineSlice, storeView } from '@/core/store-kit';
import type { UiActions } from '@/core/ui-slice';
import { applyAppearance } from '@/components/theme/appearance';
import {
  initialUserPreferences,
  preferencesFromWire,
  withNotificationChannel,
  type PreferencesWire,
} from '@/features/settings/mappers';
import { preferencesService } from '@/features/settings/service';
import type {
  ColorSchemeChoice,
  NotificationChannel,
  PreferenceChanges,
  UserPreferences,
} from '@/features/settings/types';

export interface PreferencesData {
  userPreferences: UserPreferences;
}

export interface PreferencesActions {
  /** Reads and applies the preferences; on failure the held ones still go on the document. */
  loadUserPreferences(): Promise<void>;
  /** Saves, holds the answer and applies it; a refusal reaches the caller. */
  saveUserPreferences(changes: PreferenceChanges): Promise<void>;
  /**
   * Remembers a scheme picked in the workspace's top bar on the account, so the next sign-in
   * does not put the old one back. Quiet: a failure leaves the choice for this window only.
   */
  rememberColorScheme(appearance: ColorSchemeChoice): Promise<void>;
  /**
   * Sets one channel of one event at once and saves the whole table. A refusal puts the
   * channel back and says so.
   */
  updateNotificationPreference(
    event: string,
    channel: NotificationChannel,
    enabled: boolean,
  ): Promise<void>;
}

export type PreferencesSlice = PreferencesData & PreferencesActions;

export const initialPreferencesData = (): PreferencesData => ({
  userPreferences: initialUserPreferences(),
});

type Needs = Pick<UiActions, 'showToast'> & Pick<SessionState, 'session'>;

export const preferencesSlice = defineSlice<PreferencesSlice, Needs>({
  name: 'preferences',
  signedOut: initialPreferencesData,
  create: (set, get) => {
    const hold = (answer: PreferencesWire) => {
      const userPreferences = preferencesFromWire(
        answer,
        get().userPreferences,
        get().session?.user.id ?? '',
      );
      set({ userPreferences });
      applyAppearance(userPreferences);
    };
    // Channel toggles can overlap; only the last one's answer may decide the table.
    let latestToggle = 0;

    return {
      ...initialPreferencesData(),

      loadUserPreferences: async () => {
        try {
          hold(await preferencesService.getPreferences());
        } catch {
          applyAppearance(get().userPreferences);
        }
      },

      saveUserPreferences: async (changes) => {
        hold(await preferencesService.updatePreferences(changes));
        get().showToast('success', 'Preferences saved');
      },

      rememberColorScheme: async (appearance) => {
        if (!get().session || get().userPreferences.appearance === appearance) return;
        try {
          hold(await preferencesService.updatePreferences({ appearance }));
        } catch {
          // The top bar already switched; the account keeps its old scheme.
        }
      },

      updateNotificationPreference: async (event, channel, enabled) => {
        const toggle = ++latestToggle;
        const rows = withNotificationChannel(
          get().userPreferences.notificationPreferences,
          event,
          channel,
          enabled,
        );
        set((state) => ({
          userPreferences: { ...state.userPreferences, notificationPreferences: rows },
        }));
        try {
          const answer = await preferencesService.updatePreferences({
            notificationPreferences: rows,
          });
          if (toggle === latestToggle) hold(answer);
        } catch (error) {
          set((state) => ({
            userPreferences: {
              ...state.userPreferences,
              notificationPreferences: withNotificationChannel(
                state.userPreferences.notificationPreferences,
                event,
                channel,
                !enabled,
              ),
            },
          }));
          get().showToast('error', 'Notification preference not saved', refusalText(error));
        }
      },
    };
  },
});

export type PreferencesStore = PreferencesSlice & Needs;
export const usePreferencesStore = storeView<PreferencesStore>();
