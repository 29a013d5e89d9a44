// What loads as soon as the workspace opens, for every screen in it.
import { useEffect } from 'react';
import { useCoreStore } from '@/core/core-store';
import { useTeamDirectoryLoader } from '@/features/team/public';

export function WorkspaceLoaders(): null {
  const hydrateNotifications = useCoreStore((state) => state.hydrateNotifications);
  useEffect(() => {
    hydrateNotifications();
  }, [hydrateNotifications]);
  // The organization's roles decide the permission checks from here on, and its members fill
  // every assignee name and picker.
  useTeamDirectoryLoader();
  return null;
}
