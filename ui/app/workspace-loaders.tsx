// What loads as soon as the workspace opens, for every screen in it.
import { useEffect } from 'react';
import { useCoreStore } from '@/core/core-store';
import { useLiveEventStream } from '@/core/use-live-events';
import { usePermissions } from '@/core/use-permissions';
import { useSessionRefresh } from '@/core/use-session-refresh';
import { useInboxLiveUpdates } from '@/features/inbox/public';
import { usePreferencesLoader } from '@/features/settings/public';
import { useTeamDirectoryLoader } from '@/features/team/public';

export function WorkspaceLoaders(): null {
  const hydrateNotifications = useCoreStore((state) => state.hydrateNotifications);
  useEffect(() => {
    hydrateNotifications();
  }, [hydrateNotifications]);
  // The organization's roles decide the permission checks from here on, and its members fill
  // every assignee name and picker.
  useTeamDirectoryLoader();
  // The person's density, text size, motion and scheme, from their account.
  usePreferencesLoader();
  // A role changed meanwhile (by the person or for them) shows without signing out.
  useSessionRefresh();
  // Conversations change under the user all day (customers write in, colleagues reply and
  // assign), so anyone who may read the inbox holds the live stream.
  const { can } = usePermissions();
  useLiveEventStream(can('inbox.view'));
  useInboxLiveUpdates();
  return null;
}
