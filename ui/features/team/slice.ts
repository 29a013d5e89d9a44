import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { Invitation, TeamMember } from '@/features/team/types';

export interface TeamFilters {
  search: string;
  status: string;
  roleId: string;
  department: string;
}

/** Everything of the organization's team; sign-out puts it back to these values. */
export interface TeamData {
  members: TeamMember[];
  visibleMembers: TeamMember[];
  invitations: Invitation[];
  selectedMemberId: string | null;
  teamState: LoadState;
}

export interface TeamSlice extends TeamData {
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
});

export const createTeamSlice: StateCreator<AppStore, [], [], TeamSlice> = () => ({
  ...initialTeamData(),
  teamFilters: initialTeamFilters(),
});
