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
  /** Open work assigned to the member: conversations open or pending, tickets and tasks not done. */
  assignedConversationCount: number;
  assignedTicketCount: number;
  openTaskCount: number;
  deactivatedAt?: string;
  /** Grows with every change the service records; sent back so a stale edit is refused. */
  version: number;
}

export type InvitationStatus = 'pending' | 'cancelled' | 'accepted' | 'expired';

/** An invitation to join the organization, as the service holds it. */
export interface Invitation {
  id: string;
  email: string;
  roleId: string;
  /** The role's name when the invitation was read; empty when the service did not say. */
  roleName: string;
  department: string;
  /** The user id of whoever invited. */
  invitedBy: string;
  invitedByName: string;
  /** As the service sends it; usually one of `InvitationStatus`. */
  status: string;
  createdAt: string;
  expiresAt: string;
  acceptedAt?: string;
  cancelledAt?: string;
  message?: string;
}

/**
 * A freshly made (or resent) invitation with its one-time link: the service keeps only a hash
 * of the token, so this is the one moment the link can be shown.
 */
export interface IssuedInvitation {
  invitation: Invitation;
  /** The whole address to send to the invitee. */
  link: string;
}

/** What the invitation link says before anyone joins with it. */
export interface InvitationPreview {
  organizationName: string;
  organizationSlug: string;
  roleName: string;
  email: string;
  status: string;
  expiresAt: string;
  /** The address already has an account: joining takes no name or password. */
  hasAccount: boolean;
}

/** How joining ended: a new account is signed in at once, an existing one signs in itself. */
export type JoinResult =
  | {
      account: 'created';
      email: string;
      organizationSlug: string;
      accessToken: string;
      expiresIn?: number;
    }
  | { account: 'existing'; email: string; organizationSlug: string };

export interface MemberProfileValues {
  firstName: string;
  lastName: string;
  email: string;
  phone: string;
  roleId: string;
  department: string;
  jobTitle: string;
  timezone: string;
  language: string;
}

export interface InvitationValues {
  email: string;
  roleId: string;
  department: string;
  message: string;
}

export interface TeamFilters {
  search: string;
  status: string;
  roleId: string;
  /** No screen control sets it; kept so a department view can come without a new shape. */
  department: string;
}
