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
  /**
   * Holds the service's answer to a role change: in place of the held copy, or at the end when
   * new. A role that came back as the default is the only one, as the service keeps it.
   */
  holdRole(role: Role): void;
  /** Drops a role the service deleted. */
  forgetRole(id: string): void;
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

    holdRole: (role) =>
      set((state) => {
        const held = state.roles.map((other) =>
          role.isDefault && other.isDefault && other.id !== role.id
            ? { ...other, isDefault: false }
            : other,
        );
        return {
          roles: held.some((other) => other.id === role.id)
            ? held.map((other) => (other.id === role.id ? role : other))
            : [...held, role],
        };
      }),

    forgetRole: (id) => set((state) => ({ roles: state.roles.filter((role) => role.id !== id) })),

    getCurrentUserRole: () => resolveEffectiveRole(get().session, get().roles),
  }),
});
