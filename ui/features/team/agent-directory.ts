// The agent directory: how every other screen turns a membership id into a name and offers
// members in a picker. Assignment fields of conversations, customers, tickets and orders all
// hold membership ids from the team list, so this is the one place that reads them.
//
// Other features use this module and `use-team-directory-loader.ts`; the rest of the team
// feature is its own business.
import { useMemo } from 'react';
import { useTeamStore } from '@/features/team/slice';
import type { TeamMember } from '@/features/team/types';

/** One entry of an agent picker: the membership id as value, the display name as label. */
export interface AgentOption {
  value: string;
  label: string;
}

/** Every loaded member, in the order of the team list. */
export function agentOptions(members: readonly TeamMember[]): AgentOption[] {
  return members.map((member) => ({ value: member.id, label: member.displayName }));
}

export function findAgent(
  members: readonly TeamMember[],
  membershipId: string | null | undefined,
): TeamMember | undefined {
  if (!membershipId) return undefined;
  return members.find((member) => member.id === membershipId);
}

/**
 * The name to show for an assignee. `fallback` is what the screen shows for nobody, and also
 * for an id the list does not hold (a member removed since, or a list not loaded yet):
 * "Unassigned" on most screens, "—" on some.
 */
export function agentName(
  members: readonly TeamMember[],
  membershipId: string | null | undefined,
  fallback: string,
): string {
  return findAgent(members, membershipId)?.displayName || fallback;
}

/**
 * The name of whoever wrote a note or acted in a history, by user id (those records name the
 * person, not the membership); `fallback` for someone the list does not hold.
 */
export function authorName(
  members: readonly TeamMember[],
  userId: string | null | undefined,
  fallback: string,
): string {
  if (!userId) return fallback;
  return members.find((member) => member.userId === userId)?.displayName || fallback;
}

/** The picker options for the loaded team; a new list only when the members change. */
export function useAgentDirectory(): AgentOption[] {
  const members = useTeamStore((state) => state.members);
  return useMemo(() => agentOptions(members), [members]);
}

/** The assignee's display name, or `fallback`; re-renders when the team list arrives. */
export function useAgentName(membershipId: string | null | undefined, fallback: string): string {
  return useTeamStore((state) => agentName(state.members, membershipId, fallback));
}
