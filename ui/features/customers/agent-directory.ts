// The agent directory as the customer screens use it: the team members, offered by membership
// id and display name, and the name shown for an assignee.
//
// Stand-in: the team feature's own agent directory (same exports, in
// `@/features/team/agent-directory`) and the workspace's team loader are not on this branch
// yet. When they are, the customer screens import from there and this file goes.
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

function loadAgentDirectory(): Promise<void> {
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

/** One entry of an agent picker: the membership id as value, the display name as label. */
export interface AgentOption {
  value: string;
  label: string;
}

export function agentOptions(members: readonly TeamMember[]): AgentOption[] {
  return members.map((member) => ({ value: member.id, label: member.displayName }));
}

/** The assignee's name, or `fallback` for nobody and for an id the list does not hold. */
export function agentName(
  members: readonly TeamMember[],
  membershipId: string | null | undefined,
  fallback: string,
): string {
  if (!membershipId) return fallback;
  return members.find((member) => member.id === membershipId)?.displayName || fallback;
}

/** The picker options for the loaded team, loading it once while nothing is held. */
export function useAgentDirectory(): AgentOption[] {
  const members = useAppStore((state) => state.members);
  const empty = members.length === 0;
  useEffect(() => {
    if (empty) void loadAgentDirectory();
  }, [empty]);
  return useMemo(() => agentOptions(members), [members]);
}
