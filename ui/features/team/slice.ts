// The team directory in the store: the member list every assignment refers to.
import { describeApiFailure } from '@/core/api-client';
import type { CoreStore } from '@/core/core-store';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import { filterMembers } from '@/features/team/mappers';
import { teamService } from '@/features/team/service';
import type { Invitation, TeamFilters, TeamMember } from '@/features/team/types';

/** Everything of the organization's team; sign-out puts it back to these values. */
export interface TeamData {
  members: TeamMember[];
  visibleMembers: TeamMember[];
  invitations: Invitation[];
  selectedMemberId: string | null;
  teamState: LoadState;
  /** Why the last load failed; null once one succeeds. */
  teamError: string | null;
}

export interface TeamActions {
  /** Loads the members and applies `teamFilters`; a failure keeps both lists as they were. */
  loadMembers(): Promise<void>;
  setTeamSearch(search: string): Promise<void>;
  /** A member status, or `all`. */
  setTeamStatusFilter(status: string): Promise<void>;
  /** A role id, or `all`. */
  setTeamRoleFilter(roleId: string): Promise<void>;
}

export interface TeamSlice extends TeamData, TeamActions {
  teamFilters: TeamFilters;
}

export const initialTeamFilters = (): TeamFilters => ({
  search: '',
  status: 'all',
  roleId: 'all',
  department: 'all',
});

export const initialTeamData = (): TeamData => ({
  members: [],
  visibleMembers: [],
  invitations: [],
  selectedMemberId: null,
  teamState: 'idle',
  teamError: null,
});

export const teamSlice = defineSlice<TeamSlice>({
  name: 'team',
  signedOut: initialTeamData,
  create: (set, get) => {
    const setFilter = async (patch: Partial<TeamFilters>) => {
      set((state) => ({ teamFilters: { ...state.teamFilters, ...patch } }));
      await get().loadMembers();
    };

    return {
      ...initialTeamData(),
      teamFilters: initialTeamFilters(),

      loadMembers: async () => {
        set({ teamState: 'loading', teamError: null });
        try {
          const members = await teamService.list();
          // The filters as they are now: a setter may have run while the answer was on its way.
          set((state) => ({
            members,
            visibleMembers: filterMembers(members, state.teamFilters),
            teamState: 'success',
          }));
        } catch (error) {
          set({ teamState: 'error', teamError: describeApiFailure(error) });
        }
      },

      setTeamSearch: (search) => setFilter({ search }),
      setTeamStatusFilter: (status) => setFilter({ status }),
      setTeamRoleFilter: (roleId) => setFilter({ roleId }),
    };
  },
});

/** The team slice as the team code sees the store, with the session and the role list. */
export const useTeamStore = storeView<TeamSlice & CoreStore>();
