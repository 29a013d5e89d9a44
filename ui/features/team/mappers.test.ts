import { describe, expect, it } from 'vitest';
import type { Role } from '@/core/permissions';
import {
  closedInvitationText,
  filterMembers,
  invitationBody,
  invitationError,
  invitationLink,
  isOwnerProtected,
  joinErrors,
  mapInvitation,
  mapTeamMember,
  profileBody,
  profileError,
  profileValues,
  transferCandidates,
  type TeamMemberWire,
} from '@/features/team/mappers';
import { memberStatusBadgeKey } from '@/features/team/member-status';
import { initialTeamFilters } from '@/features/team/slice';
import type { Invitation, TeamFilters, TeamMember } from '@/features/team/types';

const wire = (overrides: Partial<TeamMemberWire> = {}): TeamMemberWire => ({
  membership_id: 'm-ama',
  user_id: 'u-ama',
  first_name: 'Ama',
  last_name: 'Owusu',
  display_name: 'ama owusu',
  email: 'ama@savannahome.co.ke',
  role_id: 'role-agent',
  status: 'active',
  joined_at: '2025-11-03T08:00:00Z',
  ...overrides,
});

describe('mapTeamMember', () => {
  it('reads the wire record and fills what the service does not send', () => {
    expect(mapTeamMember(wire({ language: 'de', open_ticket_count: -2 }))).toEqual({
      id: 'm-ama',
      userId: 'u-ama',
      firstName: 'Ama',
      lastName: 'Owusu',
      displayName: 'ama owusu',
      email: 'ama@savannahome.co.ke',
      phone: '',
      avatar: 'AM',
      roleId: 'role-agent',
      status: 'active',
      department: '',
      jobTitle: '',
      timezone: 'Africa/Nairobi',
      language: 'en',
      lastActiveAt: '',
      joinedAt: '2025-11-03T08:00:00Z',
      createdAt: '2025-11-03T08:00:00Z',
      updatedAt: '2025-11-03T08:00:00Z',
      assignedConversationCount: 0,
      assignedTicketCount: 0,
      openTaskCount: 0,
      version: 0,
    });
  });

  it('takes the profile, the open work counts and the times the service sends', () => {
    const member = mapTeamMember(
      wire({
        phone: '+254712000111',
        department: 'Customer Support',
        job_title: 'Support lead',
        timezone: 'Africa/Kampala',
        language: 'sw',
        assigned_conversation_count: 3,
        open_ticket_count: 2,
        open_task_count: 5,
        updated_at: '2026-01-04T10:00:00Z',
        last_active_at: '2026-01-05T07:30:00Z',
        deactivated_at: '2026-01-06T09:00:00Z',
        version: 4,
      }),
    );
    expect(member).toMatchObject({
      phone: '+254712000111',
      department: 'Customer Support',
      jobTitle: 'Support lead',
      timezone: 'Africa/Kampala',
      language: 'sw',
      assignedConversationCount: 3,
      assignedTicketCount: 2,
      openTaskCount: 5,
      joinedAt: '2025-11-03T08:00:00Z',
      updatedAt: '2026-01-04T10:00:00Z',
      lastActiveAt: '2026-01-05T07:30:00Z',
      deactivatedAt: '2026-01-06T09:00:00Z',
      version: 4,
    });
  });

  it('keeps an unknown status as sent and survives missing texts', () => {
    const member = mapTeamMember(
      wire({ status: 'on_leave', display_name: null, email: undefined, joined_at: null }),
    );
    expect(member).toMatchObject({ status: 'on_leave', displayName: '', avatar: '', email: '' });
    expect(memberStatusBadgeKey(member.status, 'table')).toBe('neutral');
    expect(memberStatusBadgeKey(member.status, 'page')).toBe('pending');
    expect(memberStatusBadgeKey('suspended', 'table')).toBe('paused');
  });
});

describe('filterMembers', () => {
  const member = (id: string, fields: Partial<TeamMember>): TeamMember => ({
    ...mapTeamMember(wire({ membership_id: id })),
    ...fields,
  });
  const members = [
    member('m-1', { displayName: 'Kiprono Kibet', department: 'Customer Support' }),
    member('m-2', { displayName: 'Achieng Atieno', jobTitle: 'support lead', roleId: 'role-mgr' }),
    member('m-3', { displayName: 'Njeri Mwangi', status: 'suspended', department: 'Sales' }),
    member('m-4', { displayName: 'Baraka Otieno', email: 'baraka@savannahome.co.ke' }),
  ];
  const ids = (filters: Partial<TeamFilters>) =>
    filterMembers(members, { ...initialTeamFilters(), ...filters }).map((m) => m.id);

  it.each<[string, Partial<TeamFilters>, string[]]>([
    ['nothing set keeps everyone, in order', {}, ['m-1', 'm-2', 'm-3', 'm-4']],
    ['search over department and job title, any case', { search: '  SUPPORT ' }, ['m-1', 'm-2']],
    ['search over e-mail', { search: 'baraka@' }, ['m-4']],
    ['search over status', { search: 'suspend' }, ['m-3']],
    ['status', { status: 'suspended' }, ['m-3']],
    ['role', { roleId: 'role-mgr' }, ['m-2']],
    ['department', { department: 'Sales' }, ['m-3']],
    ['every filter together', { search: 'support', roleId: 'role-mgr', status: 'active' }, ['m-2']],
  ])('%s', (_, filters, expected) => {
    expect(ids(filters)).toEqual(expected);
  });
});

const role = (id: string, type: Role['type']): Role => ({
  id,
  name: id,
  description: '',
  type,
  permissions: [],
  memberCount: 0,
  isDefault: false,
  isSystem: type !== 'custom',
  createdAt: '',
  updatedAt: '',
});

describe('invitationError', () => {
  const members = [mapTeamMember(wire({ email: 'Ama.Owusu@SavannaHome.co.ke' }))];
  const invitation = (email: string, status: string): Invitation => ({
    ...mapInvitation({ id: `inv-${email}`, email, status }),
  });
  const invitations = [
    invitation('pending@example.co.ke', 'pending'),
    invitation('gone@example.co.ke', 'cancelled'),
  ];
  const check = (email: string, roleId = 'role-agent') =>
    invitationError({ email, roleId, department: '', message: '' }, members, invitations);

  it.each([
    ['   ', 'Email address is required.'],
    ['no-at-sign.example.co.ke', 'Invalid email address.'],
    ['two@@example.co.ke', 'Invalid email address.'],
    ['a@b@example.co.ke', 'Invalid email address.'],
    ['@example.co.ke', 'Invalid email address.'],
    ['jo@localhost', 'Invalid email address.'],
    ['jo@.ke', 'Invalid email address.'],
    ['jo@example.', 'Invalid email address.'],
    ['jo doe@example.co.ke', 'Invalid email address.'],
    ['ama.owusu@savannahome.co.ke', 'This email is already a team member.'],
    ['  AMA.OWUSU@savannahome.CO.KE ', 'This email is already a team member.'],
    ['Pending@Example.co.ke', 'A pending invitation already exists for this email.'],
    ['gone@example.co.ke', null],
    ['jo@a.b', null],
  ])('%j → %s', (email, expected) => {
    expect(check(email)).toBe(expected);
  });

  it('asks for a role before anything else about the address', () => {
    expect(check('jo@example.co.ke', '')).toBe('Role is required.');
  });

  it('sends the address trimmed and lower-cased, and no empty message', () => {
    expect(
      invitationBody({
        email: ' Jo@Example.CO.KE ',
        roleId: 'role-agent',
        department: ' Sales ',
        message: '  ',
      }),
    ).toEqual({ email: 'jo@example.co.ke', role_id: 'role-agent', department: 'Sales' });
  });
});

describe('member rules', () => {
  it.each<[string, Partial<TeamMember>, boolean]>([
    ['the built-in owner role id', { roleId: 'role-owner' }, true],
    ['a role of type owner', { roleId: 'r-founders' }, true],
    ['an agent', { roleId: 'role-agent' }, false],
    ['a role not loaded', { roleId: 'r-unknown' }, false],
  ])('owner protection: %s → %s', (_, fields, expected) => {
    const roles = [role('r-founders', 'owner'), role('role-agent', 'agent')];
    expect(isOwnerProtected({ ...mapTeamMember(wire()), ...fields }, roles)).toBe(expected);
  });

  it('offers the other active members as transfer targets', () => {
    const [source, active, suspended, invited] = [
      mapTeamMember(wire({ membership_id: 'm-1' })),
      mapTeamMember(wire({ membership_id: 'm-2' })),
      mapTeamMember(wire({ membership_id: 'm-3', status: 'suspended' })),
      mapTeamMember(wire({ membership_id: 'm-4', status: 'invited' })),
    ];
    const members = [source!, active!, suspended!, invited!];
    expect(transferCandidates(members, source!).map((m) => m.id)).toEqual(['m-2']);
  });

  it('saves the trimmed profile without the address or the role, with the version it read', () => {
    const values = {
      ...profileValues(mapTeamMember(wire())),
      firstName: ' Ama ',
      lastName: ' Owusu-Mensah ',
      jobTitle: ' Lead ',
      roleId: 'role-manager',
    };
    expect(profileError(values)).toBeNull();
    expect(profileError({ ...values, lastName: '  ' })).toBe('First and last name are required.');
    expect(profileBody(values, 3)).toEqual({
      first_name: 'Ama',
      last_name: 'Owusu-Mensah',
      phone: '',
      department: '',
      job_title: 'Lead',
      timezone: 'Africa/Nairobi',
      language: 'en',
      expected_version: 3,
    });
  });
});

describe('invitation link', () => {
  it('puts the path on the address the app is served from', () => {
    expect(invitationLink('/#/invite/abc', 'http://127.0.0.1:4173/#/app/team')).toBe(
      'http://127.0.0.1:4173/#/invite/abc',
    );
  });

  it.each([
    ['pending', null],
    ['accepted', 'This invitation has already been used.'],
    ['cancelled', 'This invitation was cancelled.'],
    ['expired', 'This invitation has expired. Ask for a new one.'],
    ['withdrawn', 'This invitation link is not valid.'],
  ])('a %s link says %s', (status, text) => {
    expect(closedInvitationText(status)).toBe(text);
  });

  it('asks a new account for its name and a password of the sign-up rule', () => {
    expect(joinErrors({ firstName: ' ', lastName: 'Otieno', password: 'short' })).toEqual({
      firstName: 'First name is required.',
      password: 'Password must be at least 8 characters.',
    });
    expect(joinErrors({ firstName: 'Baraka', lastName: 'Otieno', password: '12345678' })).toEqual(
      {},
    );
  });
});
