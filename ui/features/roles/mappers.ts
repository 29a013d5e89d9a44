// The role screens' pure rules: the list filter, request bodies, the name check and the texts
// that count members and roles.
import { countText } from '@/components/count';
import { isApiError, refusalText } from '@/core/api-client';
import type { Role, RoleClassification, RoleFilters, RoleInput } from '@/features/roles/types';

export const ROLE_CLASSIFICATIONS: readonly {
  value: Exclude<RoleClassification, ''>;
  label: string;
}[] = [
  { value: 'system', label: 'System' },
  { value: 'custom', label: 'Custom' },
  { value: 'default', label: 'Default' },
];

export function filterRoles(roles: readonly Role[], filters: RoleFilters): Role[] {
  const search = filters.search.trim().toLowerCase();
  return roles.filter((role) => {
    if (search && !`${role.name} ${role.description} ${role.type}`.toLowerCase().includes(search)) {
      return false;
    }
    switch (filters.classification) {
      case 'system':
        return role.isSystem;
      case 'custom':
        return !role.isSystem;
      case 'default':
        return role.isDefault;
      default:
        return true;
    }
  });
}

/** A change the client refuses before asking the service; its message is for the person. */
export class RoleRefusal extends Error {
  override readonly name = 'RoleRefusal';
}

export const NAME_REQUIRED = 'Role name is required.';

export const duplicateNameMessage = (name: string): string =>
  `A role named "${name}" already exists.`;

/** Another role (not `exceptId`) already has this name, trimmed and in any letter case. */
export function nameTaken(roles: readonly Role[], name: string, exceptId?: string): boolean {
  const wanted = name.trim().toLowerCase();
  return roles.some((role) => role.id !== exceptId && role.name.trim().toLowerCase() === wanted);
}

export function roleCreateBody(input: RoleInput) {
  return {
    name: input.name.trim(),
    description: input.description.trim(),
    permissions: input.permissions,
    is_default: input.isDefault,
  };
}

export const roleCountText = (count: number) => countText(count, 'role', 'roles');
export const memberCountText = (count: number) => countText(count, 'member', 'members');

/**
 * What a refused or failed role change tells the person: the client's own refusal or the
 * service's words for one it explained; else `fallback`.
 */
export function roleFailureText(error: unknown, fallback: string): string {
  if (error instanceof RoleRefusal) return error.message;
  if (isApiError(error) && (error.status === 0 || error.status < 500)) {
    return refusalText(error);
  }
  return fallback;
}
