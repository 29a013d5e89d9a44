// The team directory's calls to the CRM service. Stateless: the store owns what comes back.
// Neither list goes through the offline cache; a screen that needs a name keeps what it holds.
import { apiClient } from '@/core/api-client';
import type { Role } from '@/core/permissions';
import {
  mapRole,
  mapTeamMember,
  type RoleWire,
  type TeamMemberWire,
} from '@/features/team/mappers';
import type { TeamMember } from '@/features/team/types';

function mapList<W, T>(answer: W[], map: (wire: W) => T): T[] {
  // A bare array is the contract; anything else reads as an empty list rather than a crash.
  return Array.isArray(answer) ? answer.map((wire) => map(wire)) : [];
}

export const teamService = {
  async list(): Promise<TeamMember[]> {
    return mapList(await apiClient.get<TeamMemberWire[]>('/api/v1/team'), mapTeamMember);
  },
};

export const rolesService = {
  async list(): Promise<Role[]> {
    return mapList(await apiClient.get<RoleWire[]>('/api/v1/roles'), mapRole);
  },
};
