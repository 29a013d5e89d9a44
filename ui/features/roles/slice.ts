// The role changes. The role list itself is core's (every permission check reads it); these
// actions send a change to the service and hold its answer there, so the checks see a saved
// role at once and never an unsaved edit.
import type { AccessActions, AccessState } from '@/core/access-slice';
import type { SessionActions, SessionState } from '@/core/session-slice';
import { defineSlice, storeView } from '@/core/store-kit';
import type { UiActions } from '@/core/ui-slice';
import type { AuditActions } from '@/features/audit/public';
import { duplicateNameMessage, nameTaken, RoleRefusal } from '@/features/roles/mappers';
import { roleService } from '@/features/roles/service';
import type { Role, RoleInput } from '@/features/roles/types';

export interface RolesActions {
  /** Rejects with a `RoleRefusal` or the service's refusal, for the editor to show. */
  createRole(input: RoleInput): Promise<Role>;
  /** Saves name, description, permissions and default flag together. */
  updateRole(id: string, input: RoleInput): Promise<Role>;
  duplicateRole(id: string): Promise<Role>;
  deleteRole(id: string): Promise<void>;
  updateRolePermissions(id: string, permissions: string[]): Promise<Role>;
  setDefaultRole(id: string): Promise<Role>;
}

type Needs = AccessState &
  Pick<AccessActions, 'holdRole' | 'forgetRole'> &
  SessionState &
  Pick<SessionActions, 'refreshSession'> &
  Pick<UiActions, 'showToast'> &
  Pick<AuditActions, 'refreshAuditTrail'>;

export type RolesStore = RolesActions & Needs & Pick<AccessActions, 'loadRoles'>;
export const useRolesStore = storeView<RolesStore>();

export const rolesSlice = defineSlice<RolesActions, Needs>({
  name: 'roles',
  // Nothing of its own to put back: the role list is core's.
  signedOut: () => ({}),
  create: (_set, get) => {
    const held = (id: string) => get().roles.find((role) => role.id === id);

    const refuseTakenName = (name: string, exceptId?: string) => {
      if (nameTaken(get().roles, name, exceptId)) {
        throw new RoleRefusal(duplicateNameMessage(name.trim()));
      }
    };

    /**
     * The person saving may hold the role they saved. Where their checks go by the session's
     * own keys (a role the list does not hold for them), those are what `/auth/me` said at
     * sign-in, so read it again: their screens follow without signing out.
     */
    const followOwnRole = () => get().refreshSession();

    const changed = (role: Role, toast: string) => {
      get().holdRole(role);
      get().showToast('success', toast);
      // The service wrote the audit event with the change.
      void get().refreshAuditTrail();
      return role;
    };

    return {
      createRole: async (input) => {
        refuseTakenName(input.name);
        return changed(await roleService.create(input), 'Role created');
      },

      updateRole: async (id, input) => {
        const role = held(id);
        if (role?.isSystem) throw new RoleRefusal('System roles cannot be edited.');
        refuseTakenName(input.name, id);
        const saved = changed(await roleService.update(id, input, role?.version), 'Role saved');
        await followOwnRole();
        return saved;
      },

      duplicateRole: async (id) => changed(await roleService.duplicate(id), 'Role duplicated'),

      deleteRole: async (id) => {
        const role = held(id);
        if (role?.isSystem) throw new RoleRefusal('System roles cannot be deleted.');
        if (role && role.memberCount > 0) {
          throw new RoleRefusal('Cannot delete a role that has members assigned.');
        }
        await roleService.remove(id);
        get().forgetRole(id);
        get().showToast('info', 'Role deleted');
        void get().refreshAuditTrail();
      },

      updateRolePermissions: async (id, permissions) => {
        const role = held(id);
        if (role?.isSystem && role.type === 'owner') {
          throw new RoleRefusal('Owner permissions cannot be modified.');
        }
        const saved = changed(
          await roleService.setPermissions(id, permissions, role?.version),
          'Permissions saved',
        );
        await followOwnRole();
        return saved;
      },

      setDefaultRole: async (id) =>
        changed(await roleService.makeDefault(id), 'Default role updated'),
    };
  },
});
