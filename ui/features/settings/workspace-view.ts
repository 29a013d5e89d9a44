// What the settings sections read of the store besides their own slices: the session, the role
// list and the team's members and invitations as held (this workspace loads none of them).
import type { CoreStore } from '@/core/core-store';
import { storeView } from '@/core/store-kit';
import type { TeamDirectoryState } from '@/features/team/public';
import type { PreferencesSlice } from '@/features/settings/preferences-slice';
import type { SettingsSlice } from '@/features/settings/slice';

export type SettingsWorkspaceStore = CoreStore &
  SettingsSlice &
  PreferencesSlice &
  Pick<TeamDirectoryState, 'members' | 'invitations'>;

export const useSettingsWorkspace = storeView<SettingsWorkspaceStore>();

export interface TeamCounts {
  activeMembers: number;
  pendingInvitations: number;
  roles: number;
}

export function useTeamCounts(): TeamCounts {
  const activeMembers = useSettingsWorkspace(
    (state) => state.members.filter((member) => member.status === 'active').length,
  );
  const pendingInvitations = useSettingsWorkspace(
    (state) => state.invitations.filter((invitation) => invitation.status === 'pending').length,
  );
  const roles = useSettingsWorkspace((state) => state.roles.length);
  return { activeMembers, pendingInvitations, roles };
}
