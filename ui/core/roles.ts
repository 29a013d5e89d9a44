// The organization's roles as the permission checks read them: the wire mapping and the read.
// They live in core because every permission check in every screen resolves the user's role
// against this list, and a role change has to reach all of them at once.
import { apiClient } from '@/core/api-client';
import type { Role, RoleType } from '@/core/permissions';

/** One element of `GET /api/v1/roles`. */
export interface RoleWire {
  id: string;
  name?: string | null;
  description?: string | null;
  role_type?: string | null;
  permissions?: unknown;
  member_count?: number | null;
  is_default?: boolean | null;
  is_system?: boolean | null;
  created_at?: string | null;
  updated_at?: string | null;
  version?: number | null;
}

const builtInRoleTypes: ReadonlySet<string> = new Set([
  'owner',
  'administrator',
  'manager',
  'agent',
  'viewer',
]);

function roleType(value: string | null | undefined): RoleType {
  return value && builtInRoleTypes.has(value) ? (value as RoleType) : 'custom';
}

export function mapRole(wire: RoleWire): Role {
  const createdAt = wire.created_at ?? '';
  return {
    id: wire.id,
    name: wire.name ?? '',
    description: wire.description ?? '',
    type: roleType(wire.role_type),
    permissions: Array.isArray(wire.permissions)
      ? wire.permissions.filter((key): key is string => typeof key === 'string')
      : [],
    memberCount: wire.member_count ?? 0,
    isDefault: wire.is_default ?? false,
    isSystem: wire.is_system ?? false,
    createdAt,
    // Roles change on the service now; one that never changed says its creation.
    updatedAt: wire.updated_at || createdAt,
    ...(typeof wire.version === 'number' ? { version: wire.version } : {}),
  };
}

export const rolesService = {
  async list(): Promise<Role[]> {
    const answer = await apiClient.get<RoleWire[]>('/api/v1/roles');
    // A bare array is the contract; anything else reads as an empty list rather than a crash.
    return Array.isArray(answer) ? answer.map(mapRole) : [];
  },
};
