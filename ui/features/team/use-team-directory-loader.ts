import { useEffect, useRef } from 'react';
import { useTeamStore } from '@/features/team/slice';

/**
 * Loads the roles and the team list once for each signed-in user, when the workspace opens.
 * The roles move the permission checks from the session's own keys to the loaded role; the
 * members fill the agent directory behind every assignee name and picker. Mount it once, in
 * the workspace frame.
 */
export function useTeamDirectoryLoader(): void {
  const userId = useTeamStore((state) => state.session?.user.id ?? null);
  const organizationId = useTeamStore((state) => state.session?.organization.id ?? null);
  const loadedFor = useRef<string | null>(null);

  useEffect(() => {
    if (userId === null || organizationId === null) {
      loadedFor.current = null;
      return;
    }
    // Keyed by user and organization: a development double mount or an unrelated re-render
    // must not load twice, while a different user signing in must.
    const key = `${organizationId}/${userId}`;
    if (loadedFor.current === key) return;
    loadedFor.current = key;
    const { loadRoles, loadMembers } = useTeamStore.getState();
    void loadRoles();
    void loadMembers();
  }, [userId, organizationId]);
}
