// Wire mapping of the team directory: the service's members as the UI holds them,
// and the member filter. Pure, so the list screens and the store agree on one reading.
import type { TeamFilters } from '@/features/team/types';
import type { TeamMember } from '@/features/team/types';

/** One element of `GET /api/v1/team`. */
export interface TeamMemberWire {
  membership_id: string;
  user_id?: string | null;
  first_name?: string | null;
  last_name?: string | null;
  display_name?: string | null;
  email?: string | null;
  role_id?: string | null;
  status?: string | null;
  joined_at?: string | null;
}

const text = (value: string | null | undefined): string => value ?? '';

/** The letters in a member's avatar circle: "ama owusu" → "AM". */
export function memberInitials(displayName: string): string {
  return displayName.slice(0, 2).toUpperCase();
}

export function mapTeamMember(wire: TeamMemberWire): TeamMember {
  const displayName = text(wire.display_name);
  // The service sends one time for a membership; it stands for all three until a change
  // made on the member screens moves `updatedAt`.
  const joinedAt = text(wire.joined_at);
  return {
    id: wire.membership_id,
    userId: text(wire.user_id),
    firstName: text(wire.first_name),
    lastName: text(wire.last_name),
    displayName,
    email: text(wire.email),
    phone: '',
    avatar: memberInitials(displayName),
    roleId: text(wire.role_id),
    status: text(wire.status),
    department: '',
    jobTitle: '',
    timezone: 'Africa/Nairobi',
    language: 'en',
    lastActiveAt: '',
    joinedAt,
    createdAt: joinedAt,
    updatedAt: joinedAt,
    assignedConversationCount: 0,
    assignedTicketCount: 0,
  };
}

/** The members that pass the filters, in the order given; `all` restricts nothing. */
export function filterMembers(members: readonly TeamMember[], filters: TeamFilters): TeamMember[] {
  const search = filters.search.trim().toLowerCase();
  return members.filter((member) => {
    if (search) {
      const haystack = [
        member.displayName,
        member.email,
        member.department,
        member.jobTitle,
        member.status,
      ]
        .join(' ')
        .toLowerCase();
      if (!haystack.includes(search)) return false;
    }
    return (
      (filters.status === 'all' || member.status === filters.status) &&
      (filters.roleId === 'all' || member.roleId === filters.roleId) &&
      (filters.department === 'all' || member.department === filters.department)
    );
  });
}
