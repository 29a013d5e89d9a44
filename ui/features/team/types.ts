export type MemberStatus = 'active' | 'invited' | 'suspended' | 'deactivated';

/** A membership of the organization: the agent directory every assignment refers to. */
export interface TeamMember {
  id: string;
  /** The person's user id: what notes and history name as their author. Empty when unknown. */
  userId: string;
  firstName: string;
  lastName: string;
  displayName: string;
  email: string;
  phone: string;
  avatar: string;
  roleId: string;
  /** As the service sends it; usually one of `MemberStatus`. */
  status: string;
  department: string;
  jobTitle: string;
  timezone: string;
  language: string;
  lastActiveAt: string;
  joinedAt: string;
  createdAt: string;
  updatedAt: string;
  assignedConversationCount: number;
  assignedTicketCount: number;
  deactivatedAt?: string;
}

export type InvitationStatus = 'pending' | 'cancelled' | 'accepted' | 'expired';

/** An invitation made in this run; held in the store only. */
export interface Invitation {
  id: string;
  email: string;
  roleId: string;
  department: string;
  invitedBy: string;
  status: InvitationStatus;
  createdAt: string;
  expiresAt: string;
  message?: string;
}

export interface TeamFilters {
  search: string;
  status: string;
  roleId: string;
  /** No screen control sets it; kept so a department view can come without a new shape. */
  department: string;
}
