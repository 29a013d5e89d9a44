// The role list every permission check resolves the signed-in user's role against.
import { resolveEffectiveRole, type Role } from '@/core/permissions';
import { rolesService } from '@/core/roles';
import type { SessionState } from '@/core/session-slice';
import { defineSlice, type LoadState } from '@/core/store-kit';

export interface AccessState {
  roles: Role[];
  roleState: LoadState;
}

export interface AccessActions {
  /**
   * Replaces `roles` with the service's list. Silent on failure: the permission checks then
   * keep judging by the session's own keys.
   */
  loadRoles(): Promise<void>;
  getCurrentUserRole(): Role | null;
}

export type AccessSlice = AccessState & AccessActions;

const initialAccessState = (): AccessState => ({ roles: [], roleState: 'idle' });

export const accessSlice = defineSlice<AccessSlice, SessionState>({
  name: 'access',
  signedOut: initialAccessState,
  create: (set, get) => ({
    ...initialAccessState(),

    loadRoles: async () => {
      set({ roleState: 'loading' });
      try {
        set({ roles: await rolesService.list(), roleState: 'success' });
      } catch {
        // Deliberately quiet: see the action's contract above.
        set({ roleState: 'error' });
      }
    },

    getCurrentUserRole: () => resolveEffectiveRole(get().session, get().roles),
  }),
});
