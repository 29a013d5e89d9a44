// The signed-in session as the UI holds it, the two wire mappings that build it, and the
// classification of sign-in failures into the fixed texts the sign-in form shows.
import { ApiError, detailText } from '@/core/api-client';

export type RoleLabel = 'Owner' | 'Administrator' | 'Manager' | 'Agent' | 'Viewer';

export interface SessionUser {
  id: string;
  name: string;
  email: string;
  role: RoleLabel;
  avatarInitials: string;
}

export interface SessionOrganization {
  id: string;
  name: string;
  businessEmail: string;
  phone: string;
  currency: string;
  timezone: string;
}

export interface Session {
  id: string;
  user: SessionUser;
  /**
   * The signed-in person's membership of the organization: what assignments name (a user id
   * assigns nobody). Empty when the service did not say.
   */
  membershipId: string;
  /**
   * The id of the role the membership holds, when the service said: the permission checks
   * judge by that role, so a custom role is never mistaken for a built-in one.
   */
  roleId?: string;
  organization: SessionOrganization;
  authenticatedAt: string;
  method: 'email';
  permissions: string[];
}

export interface EmailCredentials {
  email: string;
  password: string;
  organizationSlug: string;
  rememberMe: boolean;
}

export interface RegistrationInput {
  organizationName: string;
  organizationSlug: string;
  firstName: string;
  lastName: string;
  email: string;
  password: string;
}

/** Answer of `GET /api/v1/auth/me`. */
export interface MeResponse {
  id: string;
  email: string;
  display_name?: string | null;
  first_name?: string | null;
  last_name?: string | null;
  role_type?: string | null;
  role_id?: string | null;
  membership_id?: string | null;
  organization_id: string;
  organization_name: string;
  permissions?: string[] | null;
}

/** Answer of `POST /api/v1/auth/register`. */
export interface RegisterResponse {
  access_token: string;
  /** Seconds the access token lives. */
  expires_in?: number;
  user_id: string;
  first_name?: string | null;
  last_name?: string | null;
  user_email: string;
  role_type?: string | null;
  membership_id?: string | null;
  organization_id: string;
  organization_name: string;
  permissions?: string[] | null;
}

const roleLabels: Record<string, RoleLabel> = {
  owner: 'Owner',
  administrator: 'Administrator',
  admin: 'Administrator',
  manager: 'Manager',
  agent: 'Agent',
  viewer: 'Viewer',
};

export function roleLabel(roleType: string | null | undefined, fallback: RoleLabel): RoleLabel {
  return (roleType && Object.hasOwn(roleLabels, roleType) && roleLabels[roleType]) || fallback;
}

export function avatarInitials(firstName?: string | null, lastName?: string | null): string {
  return [firstName, lastName].map((part) => (part ?? '').trim().charAt(0).toUpperCase()).join('');
}

function joinName(firstName?: string | null, lastName?: string | null): string {
  return `${firstName ?? ''} ${lastName ?? ''}`.trim();
}

function organization(id: string, name: string, email: string): SessionOrganization {
  return { id, name, businessEmail: email, phone: '', currency: 'KES', timezone: 'Africa/Nairobi' };
}

function permissionList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((key): key is string => typeof key === 'string') : [];
}

export function sessionFromMe(me: MeResponse, now: Date = new Date()): Session {
  const name = me.display_name?.trim() ? me.display_name : joinName(me.first_name, me.last_name);
  return {
    id: me.id,
    user: {
      id: me.id,
      name,
      email: me.email,
      role: roleLabel(me.role_type, 'Viewer'),
      avatarInitials: avatarInitials(me.first_name, me.last_name),
    },
    membershipId: me.membership_id ?? '',
    ...(me.role_id ? { roleId: me.role_id } : {}),
    organization: organization(me.organization_id, me.organization_name, me.email),
    authenticatedAt: now.toISOString(),
    method: 'email',
    permissions: permissionList(me.permissions),
  };
}

export function sessionFromRegistration(answer: RegisterResponse, now: Date = new Date()): Session {
  return {
    id: answer.user_id,
    user: {
      id: answer.user_id,
      name: joinName(answer.first_name, answer.last_name),
      email: answer.user_email,
      // Whoever registers an organization owns it.
      role: roleLabel(answer.role_type, 'Owner'),
      avatarInitials: avatarInitials(answer.first_name, answer.last_name),
    },
    membershipId: answer.membership_id ?? '',
    organization: organization(answer.organization_id, answer.organization_name, answer.user_email),
    authenticatedAt: now.toISOString(),
    method: 'email',
    permissions: permissionList(answer.permissions),
  };
}

export type AuthFailureCode =
  | 'invalid_credentials'
  | 'authentication_required'
  | 'session_expired'
  | 'account_inactive'
  | 'organization_access_denied'
  | 'backend_unavailable'
  | 'request_timeout'
  | 'unknown_auth_error';

export const authFailureMessages: Record<AuthFailureCode, string> = {
  invalid_credentials: "That email or password didn't match. Please try again.",
  authentication_required: 'You need to sign in to continue.',
  session_expired: 'Your session has expired. Please sign in again.',
  account_inactive: 'This account is deactivated. Contact your administrator.',
  organization_access_denied:
    'Access to this organization was denied. Check the organization slug.',
  backend_unavailable: "Can't reach the Corvel CRM backend. Make sure it's running and try again.",
  request_timeout: 'The request timed out. Check your connection and try again.',
  unknown_auth_error: 'Sign-in failed. Please try again.',
};

const containsAny = (text: string, needles: string[]) => needles.some((n) => text.includes(n));

export function classifyAuthFailure(error: unknown): AuthFailureCode {
  if (error instanceof ApiError) {
    const detail = detailText(error.detail).toLowerCase();
    switch (error.status) {
      case 0:
        return detail === 'request_timeout' ? 'request_timeout' : 'backend_unavailable';
      case 401:
        if (detail.includes('invalid credentials')) return 'invalid_credentials';
        if (
          containsAny(detail, [
            'token expired',
            'invalid token',
            'not authenticated',
            'refresh token',
          ])
        ) {
          return 'session_expired';
        }
        return 'authentication_required';
      case 403:
        return containsAny(detail, ['deactivated', 'account inactive', 'suspended'])
          ? 'account_inactive'
          : 'organization_access_denied';
      default:
        return 'unknown_auth_error';
    }
  }
  // A fetch that failed outside the API client (no answer at all) surfaces as a TypeError.
  if (error instanceof Error && error.name === 'TypeError') return 'backend_unavailable';
  return 'unknown_auth_error';
}

export function authFailureMessage(error: unknown): string {
  return authFailureMessages[classifyAuthFailure(error)];
}

/**
 * Why a session that could not be renewed ended: a deactivated account says so, any other
 * refusal reads as an expiry.
 */
export function expiredSessionMessage(reason: unknown): string {
  const code = classifyAuthFailure(reason);
  return authFailureMessages[code === 'account_inactive' ? code : 'session_expired'];
}
