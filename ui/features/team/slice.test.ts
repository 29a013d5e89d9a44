import { act, renderHook } from '@testing-library/react';
import { StrictMode } from 'react';
import { describe, expect, it } from 'vitest';
import type { Role } from '@/core/permissions';
import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/app/store';
import { agentName, useAgentDirectory, useAgentName } from '@/features/team/agent-directory';
import type { RoleWire } from '@/core/roles';
import type { TeamMemberWire } from '@/features/team/mappers';
import { memberWire, roleWire } from '@/test/wire/team';
import { useTeamDirectoryLoader } from '@/features/team/use-team-directory-loader';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json, type SentRequest } from '@/test/fetch-fake';

const store = () => useAppStore.getState();

let team: TeamMemberWire[] = [];
let roles: RoleWire[] = [];

/** The team and roles endpoints; `down` plays a service that cannot be reached. */
function directoryService({ down = false } = {}) {
  return (request: SentRequest) => {
    if (down) throw new TypeError('Failed to fetch');
    if (request.url.endsWith('/api/v1/team')) return json(team);
    if (request.url.endsWith('/api/v1/roles')) return json(roles);
    return json({ detail: 'Not Found' }, 404, 'Not Found');
  };
}

describe('loadMembers', () => {
  it('maps the list, applies the filters, and a reload drops local changes', async () => {
    team = [memberWire('m-1', 'Kiprono Kibet'), memberWire('m-2', 'Njeri Mwangi', 'suspended')];
    fakeFetch(directoryService());
    useAppStore.setState((s) => ({ teamFilters: { ...s.teamFilters, status: 'active' } }));

    const loading = store().loadMembers();
    expect(store().teamState).toBe('loading');
    await loading;

    expect(store().members.map((m) => m.displayName)).toEqual(['Kiprono Kibet', 'Njeri Mwangi']);
    expect(store().visibleMembers.map((m) => m.id)).toEqual(['m-1']);
    expect(store().teamState).toBe('success');

    useAppStore.setState({ members: [{ ...store().members[0]!, displayName: 'Edited here' }] });
    await store().loadMembers();
    expect(store().members.map((m) => m.displayName)).toEqual(['Kiprono Kibet', 'Njeri Mwangi']);
  });

  it('ends in error and keeps both lists when the service is unreachable', async () => {
    team = [memberWire('m-1', 'Kiprono Kibet')];
    fakeFetch(directoryService());
    await store().loadMembers();
    const { members, visibleMembers } = store();

    fakeFetch(directoryService({ down: true }));
    await store().loadMembers();

    expect(store()).toMatchObject({ teamState: 'error', members, visibleMembers });
  });

  it.each([
    ['setTeamSearch', 'search', 'njeri'],
    ['setTeamStatusFilter', 'status', 'suspended'],
    ['setTeamRoleFilter', 'roleId', 'role-agent'],
  ] as const)('%s sets %s and reloads', async (setter, field, value) => {
    team = [memberWire('m-1', 'Kiprono Kibet'), memberWire('m-2', 'Njeri Mwangi', 'suspended')];
    const { sent } = fakeFetch(directoryService());

    await store()[setter](value);

    expect(store().teamFilters[field]).toBe(value);
    expect(sent.map((r) => r.url)).toEqual(['/api/v1/team']);
    expect(store().visibleMembers.map((m) => m.id)).toEqual(
      field === 'roleId' ? ['m-1', 'm-2'] : ['m-2'],
    );
  });
});

describe('loadRoles', () => {
  it('moves the permission checks from the session keys to the loaded role', async () => {
    useAppStore.setState({ session: sessionFromMe({ ...wanjiru, permissions: ['orders.view'] }) });
    roles = [roleWire('agent', ['inbox.view']), roleWire('owner', ['audit.view', 'team.view'])];
    fakeFetch(directoryService());
    expect(store().getCurrentUserRole()?.permissions).toEqual(['orders.view']);

    await store().loadRoles();

    expect(store().roles.map((r) => r.id)).toEqual(['role-agent', 'role-owner']);
    expect(store().getCurrentUserRole()?.permissions).toEqual(['audit.view', 'team.view']);
  });

  it('leaves the roles as they were and shows nothing on failure', async () => {
    const held: Role[] = [
      {
        id: 'role-viewer',
        name: 'Viewer',
        description: '',
        type: 'viewer',
        permissions: [],
        memberCount: 0,
        isDefault: true,
        isSystem: true,
        createdAt: '',
        updatedAt: '',
      },
    ];
    useAppStore.setState({ roles: held });
    for (const handler of [
      directoryService({ down: true }),
      () => json({ detail: 'Forbidden' }, 403, 'Forbidden'),
    ]) {
      fakeFetch(handler);
      await store().loadRoles();
      expect(store()).toMatchObject({ roles: held, toast: null });
    }
  });
});

describe('agent directory', () => {
  it('offers members in list order and names assignees with the screen’s fallback', async () => {
    team = [memberWire('m-1', 'Kiprono Kibet'), memberWire('m-2', 'Achieng Atieno')];
    fakeFetch(directoryService());
    const picker = renderHook(() => useAgentDirectory());
    const name = renderHook(() => useAgentName('m-2', 'Unassigned'));
    expect(picker.result.current).toEqual([]);
    expect(name.result.current).toBe('Unassigned');

    await act(() => store().loadMembers());

    expect(picker.result.current).toEqual([
      { value: 'm-1', label: 'Kiprono Kibet' },
      { value: 'm-2', label: 'Achieng Atieno' },
    ]);
    expect(name.result.current).toBe('Achieng Atieno');
    expect(agentName(store().members, 'm-gone', '—')).toBe('—');
    expect(agentName(store().members, null, 'Unassigned')).toBe('Unassigned');
  });
});

describe('useTeamDirectoryLoader', () => {
  it('loads roles and members once per signed-in user, even mounted twice', async () => {
    team = [memberWire('m-1', 'Kiprono Kibet')];
    roles = [roleWire('owner', ['team.view'])];
    const { sent } = fakeFetch(directoryService());
    const paths = () => sent.map((r) => r.url).sort();
    useAppStore.setState({ session: sessionFromMe(wanjiru) });

    const hook = renderHook(() => useTeamDirectoryLoader(), { wrapper: StrictMode });
    await act(async () => {});
    hook.rerender();
    expect(paths()).toEqual(['/api/v1/roles', '/api/v1/team']);
    expect(store().members).toHaveLength(1);

    act(() => useAppStore.setState({ session: sessionFromMe({ ...wanjiru, id: 'u-otieno' }) }));
    await act(async () => {});
    expect(paths()).toEqual(['/api/v1/roles', '/api/v1/roles', '/api/v1/team', '/api/v1/team']);
  });
});
