// The member list at /app/team. Search and filters live in the address, so back and forward
// (and a copied link) bring the same view back.
import { Info, UserPlus } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { choiceFilter, textFilter, useAddressFilters } from '@/components/address-filters';
import { Button } from '@/components/button';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { countText } from '@/components/count';
import { DataTable, type RowAction } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { AccessRestrictedState } from '@/components/states';
import { useTableState } from '@/components/use-table-state';
import { usePermissions } from '@/core/use-permissions';
import { memberColumns } from '@/features/team/columns';
import { InviteDialog } from '@/features/team/invite-dialog';
import { useTeamLiveUpdates } from '@/features/team/live';
import { isOwnerProtected } from '@/features/team/mappers';
import { MEMBER_STATUSES } from '@/features/team/member-status';
import { useTeamStore } from '@/features/team/slice';
import { TransferDialog } from '@/features/team/transfer-dialog';
import type { TeamMember } from '@/features/team/types';

const FILTERS = {
  status: choiceFilter(MEMBER_STATUSES.map((status) => status.value)),
  role: textFilter(),
};

export default function MemberListScreen() {
  const { can } = usePermissions();
  if (!can('team.view')) {
    return (
      <PageLayout variant="table" label="Team">
        <AccessRestrictedState permissionKey="team.view" />
      </PageLayout>
    );
  }
  return <MemberList />;
}

function MemberList() {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const table = useTableState({ defaultSort: { id: 'displayName', desc: false } });
  const address = useAddressFilters(FILTERS);
  const { status, role } = address.values;

  const rows = useTeamStore((state) => state.visibleMembers);
  const loadState = useTeamStore((state) => state.teamState);
  const filters = useTeamStore((state) => state.teamFilters);
  const roles = useTeamStore((state) => state.roles);
  const invitations = useTeamStore((state) => state.invitations);
  const actions = useTeamStore.getState();
  useTeamLiveUpdates();

  const [inviting, setInviting] = useState(false);
  const [suspending, setSuspending] = useState<TeamMember | null>(null);
  const [transferring, setTransferring] = useState<TeamMember | null>(null);

  useEffect(() => {
    const { loadRoles, loadInvitations } = useTeamStore.getState();
    void loadRoles();
    void loadInvitations();
  }, []);

  // The address decides the store's filters; each setter reloads, and with none to set the
  // list is loaded once on opening.
  const opened = useRef(false);
  useEffect(() => {
    const state = useTeamStore.getState();
    const search = table.search.trim();
    let set = false;
    if (state.teamFilters.search !== search) {
      set = true;
      void state.setTeamSearch(search);
    }
    if (state.teamFilters.status !== (status || 'all')) {
      set = true;
      void state.setTeamStatusFilter(status || 'all');
    }
    if (state.teamFilters.roleId !== (role || 'all')) {
      set = true;
      void state.setTeamRoleFilter(role || 'all');
    }
    if (!set && !opened.current) void state.loadMembers();
    opened.current = true;
  }, [table.search, status, role]);

  const roleName = useMemo(() => {
    const names = new Map(roles.map((held) => [held.id, held.name]));
    return (roleId: string) => names.get(roleId) ?? roleId;
  }, [roles]);
  const columns = useMemo(() => memberColumns({ roleName }), [roleName]);

  const canTransfer = can('team.deactivate') && can('team.transfer_assignments');
  const rowActions: RowAction<TeamMember>[] = [
    {
      label: 'View profile',
      onSelect: (member) => navigate(`/app/team/${encodeURIComponent(member.id)}`),
    },
    {
      label: 'Suspend',
      destructive: true,
      disabled: (member) =>
        member.status !== 'active' || !can('team.suspend') || isOwnerProtected(member, roles),
      onSelect: setSuspending,
    },
    {
      label: 'Reactivate',
      disabled: (member) => member.status !== 'suspended' || !can('team.suspend'),
      onSelect: (member) => void actions.reactivateMember(member.id),
    },
    {
      label: 'Transfer and deactivate',
      destructive: true,
      disabled: (member) => member.status !== 'suspended' || !canTransfer,
      onSelect: setTransferring,
    },
  ];

  const pending = invitations.filter((invitation) => invitation.status === 'pending').length;
  const searching = filters.search !== '';
  const filtering = Boolean(status || role);
  const canInvite = can('team.invite');
  const openInvite = () => setInviting(true);

  const emptyState = searching
    ? ({ emptyReason: 'no_search_match', emptyTitle: 'No members match your search' } as const)
    : filtering
      ? ({
          emptyReason: 'no_filter_match',
          emptyTitle: 'No members match the current filters',
        } as const)
      : ({
          emptyReason: 'no_records',
          emptyTitle: 'No team members yet',
          emptyDescription: 'Invite a team member to get started.',
          emptyAction: canInvite ? (
            <Button variant="primary" onClick={openInvite}>
              Invite first member
            </Button>
          ) : null,
        } as const);

  const loading = loadState === 'loading' || loadState === 'idle';
  return (
    <PageLayout variant="table" label="Team">
      <PageHeader
        title="Team"
        description="Manage team members, roles, and invitations."
        actions={
          <>
            <Button asChild variant="secondary">
              <Link to="/app/roles">Manage roles</Link>
            </Button>
            {canInvite ? (
              <Button variant="primary" onClick={openInvite}>
                <UserPlus aria-hidden />
                Invite member
              </Button>
            ) : null}
          </>
        }
      />
      {pending > 0 ? (
        <div
          role="status"
          className="flex flex-wrap items-center gap-x-2 gap-y-1 rounded-lg border border-status-info/25 bg-status-info/[.08] px-4 py-3 text-sm text-fg"
        >
          <Info aria-hidden className="size-4 shrink-0 text-status-info" />
          <span>
            <strong className="font-semibold text-fg-primary">
              {countText(pending, 'pending invitation', 'pending invitations')}
            </strong>{' '}
            awaiting acceptance.
          </span>
          <Link
            to="/app/team/invitations"
            className="focus-ring rounded-sm font-semibold text-fg-primary underline underline-offset-4"
          >
            View all
          </Link>
        </div>
      ) : null}
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search members"
          placeholder="Search members…"
          className="sm:w-80"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={status}
            options={MEMBER_STATUSES}
            onChange={(value) => address.set('status', value)}
          />
          <FilterSelect
            label="Role"
            value={role}
            options={roles.map((held) => ({ value: held.id, label: held.name }))}
            onChange={(value) => address.set('role', value)}
          />
          {searching || filtering ? (
            <ClearFiltersButton onClick={() => address.clear(['q'])} className="self-end" />
          ) : null}
        </FilterBar>
        <ToolbarCount loading={loading} text={countText(rows.length, 'member', 'members')} />
      </PageToolbar>
      <PageContent>
        {loadState === 'error' && rows.length > 0 ? (
          <InlineErrorBanner message="Failed to load team members" />
        ) : null}
        <DataTable
          caption="Team members table"
          rows={rows}
          columns={columns}
          totalRows={rows.length}
          pageIndex={0}
          pageSize={100}
          isLoading={loadState === 'loading' && rows.length === 0}
          error={loadState === 'error' && rows.length === 0 ? 'Failed to load team members' : null}
          onRetry={() => void actions.loadMembers()}
          rowActions={rowActions}
          {...emptyState}
        />
      </PageContent>
      <InviteDialog open={inviting} onClose={() => setInviting(false)} />
      <ConfirmDialog
        open={suspending !== null}
        destructive
        title="Suspend member"
        description={`Suspend ${suspending?.displayName ?? ''}? They will not be able to log in or take actions until reactivated.`}
        confirmLabel="Suspend member"
        onCancel={() => setSuspending(null)}
        onConfirm={() => {
          if (suspending) void actions.suspendMember(suspending.id);
          setSuspending(null);
        }}
      />
      <TransferDialog member={transferring} onClose={() => setTransferring(null)} />
    </PageLayout>
  );
}
