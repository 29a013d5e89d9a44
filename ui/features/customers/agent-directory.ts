// The agent directory as the customer screens use it: the team members, offered by membership
// id and display name, and the name shown for an assignee.
//
// The team slice (with `loadMembers`) is not on this branch yet. `loadAgentDirectory` is the
// one place these screens load it; when the team slice ships, its body becomes
// `await useAppStore.getState().loadMembers()` and the stand-in mapping below goes.
import { useEffect, useMemo } from 'react';
import { apiClient } from '@/core/api-client';
import { useAppStore } from '@/core/store';
import type { TeamMember } from '@/features/team/types';

interface MemberWire {
  membership_id: string;
  first_name: string;
  last_name: string;
  display_name: string;
  email: string;
  role_id: string;
  status: string;
  joined_at: string;
}

function memberFromWire(wire: MemberWire): TeamMember {
  return {
    id: wire.membership_id,
    firstName: wire.first_name,
    lastName: wire.last_name,
    displayName: wire.display_name,
    email: wire.email,
    phone: '',
    avatar: wire.display_name.slice(0, 2).toUpperCase(),
    roleId: wire.role_id,
    status: wire.status,
    department: '',
    jobTitle: '',
    timezone: 'Africa/Nairobi',
    language: 'en',
    lastActiveAt: '',
    joinedAt: wire.joined_at,
    createdAt: wire.joined_at,
    updatedAt: wire.joined_at,
    assignedConversationCount: 0,
    assignedTicketCount: 0,
  };
}

let pending: Promise<void> | null = null;

export function loadAgentDirectory(): Promise<void> {
  pending ??= apiClient
    .get<MemberWire[]>('/api/v1/team')
    .then((answer) => useAppStore.setState({ members: answer.map(memberFromWire) }))
    // Pickers keep what they hold; a later screen tries again.
    .catch(() => undefined)
    .finally(() => {
      pending = null;
    });
  return pending;
}

export interface AgentOption {
  value: string;
  label: string;
}

/** The agent directory, loaded once per screen when nothing is held yet. */
export function useAgentDirectory(): {
  options: AgentOption[];
  nameOf: (membershipId: string | undefined) => string | undefined;
} {
  const members = useAppStore((state) => state.members);
  const empty = members.length === 0;
  useEffect(() => {
    if (empty) void loadAgentDirectory();
  }, [empty]);
  return useMemo(() => {
    const names = new Map(members.map((member) => [member.id, member.displayName]));
    return {
      options: members.map((member) => ({ value: member.id, label: member.displayName })),
      nameOf: (membershipId) => (membershipId ? names.get(membershipId) : undefined),
    };
  }, [members]);
}
