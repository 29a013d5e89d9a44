// Wire mapping of the team: the service's members and invitations as the UI holds them, the
// request bodies, the member filter and the invitation rules. Pure, so the screens and the
// store agree on one reading.
import type { Role } from '@/core/permissions';
import type {
  Invitation,
  InvitationPreview,
  InvitationValues,
  MemberProfileValues,
  TeamFilters,
  TeamMember,
} from '@/features/team/types';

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
  phone?: string | null;
  department?: string | null;
  job_title?: string | null;
  timezone?: string | null;
  language?: string | null;
  assigned_conversation_count?: number | null;
  open_ticket_count?: number | null;
  open_task_count?: number | null;
  joined_at?: string | null;
  updated_at?: string | null;
  last_active_at?: string | null;
  deactivated_at?: string | null;
  version?: number | null;
}

const text = (value: string | null | undefined): string => value ?? '';
const count = (value: number | null | undefined): number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;

export const MEMBER_LANGUAGES = [
  { value: 'en', label: 'English' },
  { value: 'sw', label: 'Swahili' },
  { value: 'fr', label: 'French' },
] as const;

const knownLanguage = (value: string | null | undefined): string =>
  MEMBER_LANGUAGES.some((language) => language.value === value) ? (value as string) : 'en';

/** The letters in a member's avatar circle: "ama owusu" → "AM". */
export function memberInitials(displayName: string): string {
  return displayName.slice(0, 2).toUpperCase();
}

export function mapTeamMember(wire: TeamMemberWire): TeamMember {
  const displayName = text(wire.display_name);
  // A membership's creation is when it joined.
  const joinedAt = text(wire.joined_at);
  const deactivatedAt = text(wire.deactivated_at);
  return {
    id: wire.membership_id,
    userId: text(wire.user_id),
    firstName: text(wire.first_name),
    lastName: text(wire.last_name),
    displayName,
    email: text(wire.email),
    phone: text(wire.phone),
    avatar: memberInitials(displayName),
    roleId: text(wire.role_id),
    status: text(wire.status),
    department: text(wire.department),
    jobTitle: text(wire.job_title),
    timezone: text(wire.timezone) || 'Africa/Nairobi',
    language: knownLanguage(wire.language),
    lastActiveAt: text(wire.last_active_at),
    joinedAt,
    createdAt: joinedAt,
    updatedAt: text(wire.updated_at) || joinedAt,
    assignedConversationCount: count(wire.assigned_conversation_count),
    assignedTicketCount: count(wire.open_ticket_count),
    openTaskCount: count(wire.open_task_count),
    ...(deactivatedAt ? { deactivatedAt } : {}),
    version: count(wire.version),
  };
}

/** The fields of the edit dialog, filled from the member. */
export function profileValues(member: TeamMember): MemberProfileValues {
  return {
    firstName: member.firstName,
    lastName: member.lastName,
    email: member.email,
    phone: member.phone,
    roleId: member.roleId,
    department: member.department,
    jobTitle: member.jobTitle,
    timezone: member.timezone,
    language: member.language,
  };
}

/** Why the edit dialog cannot save, or null. */
export function profileError(values: MemberProfileValues): string | null {
  return values.firstName.trim() && values.lastName.trim()
    ? null
    : 'First and last name are required.';
}

/**
 * The body of a profile change. The e-mail and the role are not part of it: the address is
 * the person's sign-in, and a role change is its own request with its own permission.
 */
export function profileBody(values: MemberProfileValues, version: number) {
  return {
    first_name: values.firstName.trim(),
    last_name: values.lastName.trim(),
    phone: values.phone.trim(),
    department: values.department.trim(),
    job_title: values.jobTitle.trim(),
    timezone: values.timezone.trim(),
    language: values.language,
    ...(version > 0 ? { expected_version: version } : {}),
  };
}

/** The role the member holds, as loaded. */
export function roleOf(member: TeamMember, roles: readonly Role[]): Role | undefined {
  return roles.find((role) => role.id === member.roleId);
}

/**
 * An owner's role, status and membership are not changed from the member screens: the service
 * keeps the organization's last owner whatever is asked, and owners are managed by owners.
 */
export function isOwnerProtected(member: TeamMember, roles: readonly Role[]): boolean {
  return member.roleId === 'role-owner' || roleOf(member, roles)?.type === 'owner';
}

/** The roles a member can be given here: every loaded role but the owner's. */
export function assignableRoles(roles: readonly Role[]): Role[] {
  return roles.filter((role) => role.type !== 'owner');
}

/** The roles an invitation may carry: every loaded role but the built-in owner role. */
export function invitableRoles(roles: readonly Role[]): Role[] {
  return roles.filter((role) => !(role.isSystem && role.type === 'owner'));
}

/** The members work can be handed to: the other active ones. */
export function transferCandidates(members: readonly TeamMember[], from: TeamMember): TeamMember[] {
  return members.filter((member) => member.id !== from.id && member.status === 'active');
}

/** "Kiprono Kibet — Support lead", or the name alone. */
export function candidateLabel(member: TeamMember): string {
  return member.jobTitle ? `${member.displayName} — ${member.jobTitle}` : member.displayName;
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

/** One element of `GET /api/v1/invitations`, and of the create and resend answers. */
export interface InvitationWire {
  id: string;
  email?: string | null;
  role_id?: string | null;
  role_name?: string | null;
  department?: string | null;
  message?: string | null;
  status?: string | null;
  invited_by_user_id?: string | null;
  invited_by_name?: string | null;
  created_at?: string | null;
  expires_at?: string | null;
  accepted_at?: string | null;
  cancelled_at?: string | null;
  /** Only on create and resend: the one-time link's path. */
  invite_path?: string | null;
  token?: string | null;
}

export function mapInvitation(wire: InvitationWire): Invitation {
  const optional = (key: 'acceptedAt' | 'cancelledAt' | 'message', value?: string | null) =>
    value ? { [key]: value } : {};
  return {
    id: wire.id,
    email: text(wire.email),
    roleId: text(wire.role_id),
    roleName: text(wire.role_name),
    department: text(wire.department),
    invitedBy: text(wire.invited_by_user_id),
    invitedByName: text(wire.invited_by_name),
    status: text(wire.status),
    createdAt: text(wire.created_at),
    expiresAt: text(wire.expires_at),
    ...optional('acceptedAt', wire.accepted_at),
    ...optional('cancelledAt', wire.cancelled_at),
    ...optional('message', wire.message),
  };
}

/**
 * The whole invitation link from the path the service gives: on this page's own address, which
 * is where the service that made it serves the app.
 */
export function invitationLink(path: string, pageAddress: string): string {
  const page = new URL(pageAddress);
  const hash = path.startsWith('/#') ? path.slice(1) : path;
  return `${page.origin}${page.pathname}${hash.startsWith('#') ? hash : `#${hash}`}`;
}

/** The answer of `GET /api/v1/invitations/preview`. */
export interface InvitationPreviewWire {
  organization_name?: string | null;
  organization_slug?: string | null;
  role_name?: string | null;
  email?: string | null;
  status?: string | null;
  expires_at?: string | null;
  has_account?: boolean | null;
}

export function mapInvitationPreview(wire: InvitationPreviewWire): InvitationPreview {
  return {
    organizationName: text(wire.organization_name),
    organizationSlug: text(wire.organization_slug),
    roleName: text(wire.role_name),
    email: text(wire.email),
    status: text(wire.status),
    expiresAt: text(wire.expires_at),
    hasAccount: wire.has_account === true,
  };
}

/** What a link that can no longer be used says instead of the form; null while it can be. */
export function closedInvitationText(status: string): string | null {
  switch (status) {
    case 'pending':
      return null;
    case 'accepted':
      return 'This invitation has already been used.';
    case 'cancelled':
      return 'This invitation was cancelled.';
    case 'expired':
      return 'This invitation has expired. Ask for a new one.';
    default:
      return 'This invitation link is not valid.';
  }
}

/**
 * An e-mail address as invitations take it: without spaces, exactly one "@" with something
 * before it, and after it a dot with something on each side.
 */
export function isInvitableEmail(email: string): boolean {
  if (/\s/.test(email)) return false;
  const parts = email.split('@');
  if (parts.length !== 2) return false;
  const [local = '', domain = ''] = parts;
  if (!local) return false;
  for (let index = 1; index < domain.length - 1; index += 1) {
    if (domain[index] === '.') return true;
  }
  return false;
}

/**
 * Why an invitation cannot be made, or null. The service checks the same (and more) whatever
 * is sent; checking here first lets the dialog answer before anything goes out.
 */
export function invitationError(
  values: InvitationValues,
  members: readonly TeamMember[],
  invitations: readonly Invitation[],
): string | null {
  const email = values.email.trim().toLowerCase();
  if (!email) return 'Email address is required.';
  if (!values.roleId) return 'Role is required.';
  if (!isInvitableEmail(email)) return 'Invalid email address.';
  if (members.some((member) => member.email.toLowerCase() === email)) {
    return 'This email is already a team member.';
  }
  if (invitations.some((held) => held.status === 'pending' && held.email.toLowerCase() === email)) {
    return 'A pending invitation already exists for this email.';
  }
  return null;
}

export function invitationBody(values: InvitationValues) {
  const message = values.message.trim();
  return {
    email: values.email.trim().toLowerCase(),
    role_id: values.roleId,
    department: values.department.trim(),
    ...(message ? { message } : {}),
  };
}

export interface JoinValues {
  firstName: string;
  lastName: string;
  password: string;
}

export type JoinErrors = Partial<Record<keyof JoinValues, string>>;

/** The new account's fields, by the rule every sign-up follows. */
export function joinErrors(values: JoinValues): JoinErrors {
  const errors: JoinErrors = {};
  if (!values.firstName.trim()) errors.firstName = 'First name is required.';
  if (!values.lastName.trim()) errors.lastName = 'Last name is required.';
  if (!values.password) errors.password = 'Password is required.';
  else if (values.password.length < 8) errors.password = 'Password must be at least 8 characters.';
  return errors;
}
