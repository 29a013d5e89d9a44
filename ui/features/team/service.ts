// The team directory's calls to the CRM service. Stateless: the store owns what comes back.
// Neither list goes through the offline cache; a screen that needs a name keeps what it holds.
import { apiClient } from '@/core/api-client';
import { mapTeamMember, type TeamMemberWire } from '@/features/team/mappers';
import type { TeamMember } from '@/features/team/types';

export const teamService = {
  async list(): Promise<TeamMember[]> {
    const answer = await apiClient.get<TeamMemberWire[]>('/api/v1/team');
    // A bare array is the contract; anything else reads as an empty list rather than a crash.
    return Array.isArray(answer) ? answer.map(mapTeamMember) : [];
  },
};
