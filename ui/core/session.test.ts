import { describe, expect, it } from 'vitest';
import { ApiError } from '@/core/api-client';
import {
  authFailureMessage,
  classifyAuthFailure,
  sessionFromMe,
  sessionFromRegistration,
  type MeResponse,
} from '@/core/session';

const now = new Date('2026-03-07T11:05:00.000Z');

const me: MeResponse = {
  id: 'u-1',
  email: 'wanjiru@savannahome.co.ke',
  display_name: 'Wanjiru Kamau',
  first_name: 'Wanjiru',
  last_name: 'Kamau',
  role_type: 'owner',
  membership_id: 'm-1',
  organization_id: 'org-1',
  organization_name: 'Savanna Home & Living',
  permissions: ['orders.view'],
};

describe('session mapping', () => {
  it('builds the session from the me answer', () => {
    expect(sessionFromMe(me, now)).toEqual({
      id: 'u-1',
      user: {
        id: 'u-1',
        name: 'Wanjiru Kamau',
        email: 'wanjiru@savannahome.co.ke',
        role: 'Owner',
        avatarInitials: 'WK',
      },
      membershipId: 'm-1',
      organization: {
        id: 'org-1',
        name: 'Savanna Home & Living',
        businessEmail: 'wanjiru@savannahome.co.ke',
        phone: '',
        currency: 'KES',
        timezone: 'Africa/Nairobi',
      },
      authenticatedAt: '2026-03-07T11:05:00.000Z',
      method: 'email',
      permissions: ['orders.view'],
    });
  });

  it('falls back to first and last name, skips empty initials, and reads unknown roles as Viewer', () => {
    const session = sessionFromMe(
      { ...me, display_name: '', first_name: ' otieno', last_name: '', role_type: 'supervisor' },
      now,
    );
    expect(session.user).toMatchObject({ name: 'otieno', avatarInitials: 'O', role: 'Viewer' });
    // An answer without a membership leaves nothing to assign with, rather than a wrong id.
    expect(sessionFromMe({ ...me, membership_id: null }, now).membershipId).toBe('');
  });

  it.each([
    ['owner', 'Owner'],
    ['administrator', 'Administrator'],
    ['admin', 'Administrator'],
    ['manager', 'Manager'],
    ['agent', 'Agent'],
    ['viewer', 'Viewer'],
    ['toString', 'Viewer'],
  ])('role %s reads as %s', (roleType, label) => {
    expect(sessionFromMe({ ...me, role_type: roleType }, now).user.role).toBe(label);
  });

  it('maps a registration answer, reading an unknown role as Owner', () => {
    const session = sessionFromRegistration(
      {
        access_token: 't',
        user_id: 'u-9',
        first_name: 'Amina',
        last_name: 'Hassan ',
        user_email: 'amina@duka.co.ke',
        role_type: null,
        membership_id: 'm-9',
        organization_id: 'org-9',
        organization_name: 'Duka Bora',
        permissions: ['dashboard.view'],
      },
      now,
    );
    expect(session).toMatchObject({
      id: 'u-9',
      user: { id: 'u-9', name: 'Amina Hassan', email: 'amina@duka.co.ke', role: 'Owner' },
      membershipId: 'm-9',
      organization: { id: 'org-9', name: 'Duka Bora', businessEmail: 'amina@duka.co.ke' },
      permissions: ['dashboard.view'],
    });
  });
});

describe('sign-in failure classification', () => {
  const typeError = new TypeError('Failed to fetch');
  it.each([
    [new ApiError(0, 'request_timeout'), 'request_timeout'],
    [new ApiError(0, 'backend_unavailable'), 'backend_unavailable'],
    [new ApiError(401, 'Invalid credentials'), 'invalid_credentials'],
    [new ApiError(401, 'Token expired'), 'session_expired'],
    [new ApiError(401, 'invalid token'), 'session_expired'],
    [new ApiError(401, 'Not authenticated'), 'session_expired'],
    [new ApiError(401, 'Missing refresh token'), 'session_expired'],
    [new ApiError(401, 'Unauthorized'), 'authentication_required'],
    [new ApiError(403, 'Account deactivated'), 'account_inactive'],
    [new ApiError(403, 'Account inactive'), 'account_inactive'],
    [new ApiError(403, 'Membership suspended'), 'account_inactive'],
    [new ApiError(403, 'Forbidden'), 'organization_access_denied'],
    [new ApiError(403, { reason: 'suspended' }), 'account_inactive'],
    [new ApiError(500, 'Internal Server Error'), 'unknown_auth_error'],
    [typeError, 'backend_unavailable'],
    [new Error('boom'), 'unknown_auth_error'],
    ['a string', 'unknown_auth_error'],
  ])('%s → %s', (failure, code) => {
    expect(classifyAuthFailure(failure)).toBe(code);
  });

  it.each([
    [
      new ApiError(401, 'invalid credentials'),
      "That email or password didn't match. Please try again.",
    ],
    [
      new ApiError(403, 'nope'),
      'Access to this organization was denied. Check the organization slug.',
    ],
    [
      new ApiError(0, 'backend_unavailable'),
      "Can't reach the Corvel CRM backend. Make sure it's running and try again.",
    ],
    [
      new ApiError(0, 'request_timeout'),
      'The request timed out. Check your connection and try again.',
    ],
    [new ApiError(401, 'x'), 'You need to sign in to continue.'],
    [new ApiError(401, 'token expired'), 'Your session has expired. Please sign in again.'],
    [new ApiError(403, 'deactivated'), 'This account is deactivated. Contact your administrator.'],
    [new ApiError(502, 'x'), 'Sign-in failed. Please try again.'],
  ])('%s shows its message', (failure, message) => {
    expect(authFailureMessage(failure)).toBe(message);
  });
});
