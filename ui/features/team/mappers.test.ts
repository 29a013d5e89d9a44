import { describe, expect, it } from 'vitest';
import { filterMembers, mapTeamMember, type TeamMemberWire } from '@/features/team/mappers';
import { memberStatusBadgeKey } from '@/features/team/member-status';
import { initialTeamFilters } from '@/features/team/slice';
import type { TeamFilters } from '@/features/team/types';
import type { TeamMember } from '@/features/team/types';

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
    expect(mapTeamMember(wire())).toEqual({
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
