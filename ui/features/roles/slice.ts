import type { StateCreator } from 'zustand';
import type { Role } from '@/core/permissions';
import type { AppStore, LoadState } from '@/core/store';

/** The organization's roles; sign-out puts them back to these values. */
export interface RolesData {
  roles: Role[];
  selectedRoleId: string | null;
  roleState: LoadState;
}

export type RolesSlice = RolesData;

export const initialRolesData = (): RolesData => ({
  roles: [],
  selectedRoleId: null,
  roleState: 'idle',
});

export const createRolesSlice: StateCreator<AppStore, [], [], RolesSlice> = () =>
  initialRolesData();
