// The role changes' calls to the CRM service. Stateless: every answer is mapped to the `Role`
// the permission checks read, and refusals go through as `ApiError` with the service's words.
import { apiClient } from '@/core/api-client';
import { mapRole, type RoleWire } from '@/core/roles';
import { roleCreateBody } from '@/features/roles/mappers';
import type { Role, RoleInput } from '@/features/roles/types';

const path = (id: string, rest = '') => `/api/v1/roles/${encodeURIComponent(id)}${rest}`;

/** The held version, so a role someone else changed meanwhile is refused, not overwritten. */
const versionOf = (version: number | undefined) =>
  version === undefined ? {} : { expected_version: version };

export const roleService = {
  async create(input: RoleInput): Promise<Role> {
    return mapRole(await apiClient.post<RoleWire>('/api/v1/roles', roleCreateBody(input)));
  },

  async update(id: string, input: RoleInput, version?: number): Promise<Role> {
    return mapRole(
      await apiClient.patch<RoleWire>(path(id), {
        ...roleCreateBody(input),
        ...versionOf(version),
      }),
    );
  },

  async setPermissions(id: string, permissions: string[], version?: number): Promise<Role> {
    return mapRole(
      await apiClient.put<RoleWire>(path(id, '/permissions'), {
        permissions,
        ...versionOf(version),
      }),
    );
  },

  async duplicate(id: string): Promise<Role> {
    return mapRole(await apiClient.post<RoleWire>(path(id, '/duplicate')));
  },

  async makeDefault(id: string): Promise<Role> {
    return mapRole(await apiClient.post<RoleWire>(path(id, '/default')));
  },

  async remove(id: string): Promise<void> {
    await apiClient.delete(path(id));
  },
};
