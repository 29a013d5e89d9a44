// Team members and roles as the service sends them, for tests.
import type { RoleWire } from '@/core/roles';
import type { InvitationWire, TeamMemberWire } from '@/features/team/mappers';

export const memberWire = (id: string, name: string, status = 'active'): TeamMemberWire => ({
  membership_id: id,
  user_id: `u-${id.replace(/^m-/, '')}`,
  first_name: name.split(' ')[0] ?? '',
  last_name: name.split(' ')[1] ?? '',
  display_name: name,
  email: `${id}@savannahome.co.ke`,
  role_id: 'role-agent',
  status,
  joined_at: '2025-11-03T08:00:00Z',
});

export const roleWire = (type: string, permissions: string[]): RoleWire => ({
  id: `role-${type}`,
  name: type,
  description: '',
  role_type: type,
  permissions,
  member_count: 1,
  is_default: false,
  is_system: true,
  created_at: '2025-10-01T06:00:00Z',
});

/** An invitation as the service lists it. */
export const invitationWire = (
  id: string,
  email: string,
  overrides: Partial<InvitationWire> = {},
): InvitationWire => ({
  id,
  email,
  role_id: 'role-agent',
  role_name: 'Agent',
  department: '',
  message: null,
  status: 'pending',
  invited_by_user_id: 'u-wanjiru',
  invited_by_name: 'Wanjiru Kamau',
  created_at: '2026-01-02T08:00:00Z',
  expires_at: '2026-01-09T08:00:00Z',
  accepted_at: null,
  cancelled_at: null,
  ...overrides,
});
