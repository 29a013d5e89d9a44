import { useLiveEvent } from '@/core/use-live-events';
import { useTeamStore } from '@/features/team/slice';

/** While a team screen is shown, a change someone else makes to the team reloads it. */
export function useTeamLiveUpdates(): void {
  useLiveEvent('team.updated', () => {
    const { loadMembers, loadInvitations } = useTeamStore.getState();
    void loadMembers();
    void loadInvitations();
  });
}
