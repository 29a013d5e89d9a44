// The organization's invitations at /app/team/invitations: pending, accepted, expired and
// cancelled, with a way to call one back or to issue a fresh link.
import { createColumnHelper } from '@tanstack/react-table';
import { ArrowLeft, UserPlus } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { Link } from 'react-router-dom';
import { Button } from '@/components/button';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { countText } from '@/components/count';
import { DataTable, type RowAction } from '@/components/data-table';
import { Dialog, DialogContent } from '@/components/dialog';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import { AccessRestrictedState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { AbsoluteTime, RelativeTime } from '@/components/time';
import { usePermissions } from '@/core/use-permissions';
import { InvitationLink, InviteDialog } from '@/features/team/invite-dialog';
import { useTeamLiveUpdates } from '@/features/team/live';
import { useTeamStore } from '@/features/team/slice';
import type { Invitation, IssuedInvitation } from '@/features/team/types';

const STATUS_KEYS: Readonly<Record<string, string>> = {
  pending: 'pending',
  accepted: 'completed',
  expired: 'disabled',
  cancelled: 'cancelled',
};

const column = createColumnHelper<Invitation>();

function invitationColumns(roleName: (invitation: Invitation) => string) {
  return [
    column.accessor('email', {
      header: 'Email',
      cell: ({ getValue }) => <span className="font-medium text-fg-primary">{getValue()}</span>,
    }),
    column.display({ id: 'role', header: 'Role', cell: ({ row }) => roleName(row.original) }),
    column.accessor('status', {
      header: 'Status',
      size: 120,
      cell: ({ getValue }) => (
        <StatusBadge
          status={STATUS_KEYS[getValue()] ?? 'neutral'}
          label={getValue()}
          dot
          size="sm"
        />
      ),
    }),
    column.accessor('department', {
      header: 'Department',
      cell: ({ getValue }) => getValue() || <span className="text-muted">—</span>,
    }),
    column.accessor('invitedByName', {
      header: 'Invited by',
      cell: ({ getValue }) => getValue() || <span className="text-muted">—</span>,
    }),
    column.accessor('createdAt', {
      header: 'Sent',
      size: 140,
      cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
    }),
    column.accessor('expiresAt', {
      header: 'Expires',
      size: 170,
      cell: ({ row }) =>
        row.original.status === 'pending' || row.original.status === 'expired' ? (
          <AbsoluteTime value={row.original.expiresAt} className="text-fg-secondary" />
        ) : (
          <span className="text-muted">—</span>
        ),
    }),
  ];
}

export default function InvitationsScreen() {
  const { can } = usePermissions();
  if (!can('team.view')) {
    return (
      <PageLayout variant="table" label="Invitations">
        <AccessRestrictedState permissionKey="team.view" />
      </PageLayout>
    );
  }
  return <Invitations />;
}

function Invitations() {
  const { can } = usePermissions();
  const invitations = useTeamStore((state) => state.invitations);
  const loadState = useTeamStore((state) => state.invitationState);
  const roles = useTeamStore((state) => state.roles);
  const actions = useTeamStore.getState();
  useTeamLiveUpdates();

  const [inviting, setInviting] = useState(false);
  const [cancelling, setCancelling] = useState<Invitation | null>(null);
  const [issued, setIssued] = useState<IssuedInvitation | null>(null);

  useEffect(() => {
    const {
      loadInvitations,
      loadRoles,
      loadMembers,
      roles: held,
      members,
    } = useTeamStore.getState();
    void loadInvitations();
    if (held.length === 0) void loadRoles();
    // The invite dialog checks addresses against the members.
    if (members.length === 0) void loadMembers();
  }, []);

  const columns = useMemo(() => {
    const names = new Map(roles.map((role) => [role.id, role.name]));
    return invitationColumns(
      (invitation) => names.get(invitation.roleId) ?? (invitation.roleName || invitation.roleId),
    );
  }, [roles]);

  const canInvite = can('team.invite');
  const rowActions: RowAction<Invitation>[] = canInvite
    ? [
        {
          label: 'Resend',
          disabled: (invitation) =>
            invitation.status !== 'pending' && invitation.status !== 'expired',
          onSelect: (invitation) =>
            void actions.resendInvitation(invitation.id).then((fresh) => fresh && setIssued(fresh)),
        },
        {
          label: 'Cancel',
          destructive: true,
          disabled: (invitation) => invitation.status !== 'pending',
          onSelect: setCancelling,
        },
      ]
    : [];

  return (
    <PageLayout variant="table" label="Invitations">
      <Link
        to="/app/team"
        className="focus-ring inline-flex w-fit items-center gap-1.5 rounded-sm text-sm font-medium text-fg-secondary hover:text-fg-primary"
      >
        <ArrowLeft aria-hidden className="size-4" />
        Team
      </Link>
      <PageHeader
        title="Invitations"
        description="Everyone invited to join, and what became of each invitation."
        actions={
          canInvite ? (
            <Button variant="primary" onClick={() => setInviting(true)}>
              <UserPlus aria-hidden />
              Invite member
            </Button>
          ) : null
        }
      />
      <PageToolbar>
        <ToolbarCount
          loading={loadState === 'loading' && invitations.length === 0}
          text={countText(invitations.length, 'invitation', 'invitations')}
        />
      </PageToolbar>
      <PageContent>
        <DataTable
          caption="Invitations table"
          rows={invitations}
          columns={columns}
          totalRows={invitations.length}
          pageIndex={0}
          pageSize={100}
          isLoading={(loadState === 'loading' || loadState === 'idle') && invitations.length === 0}
          error={
            loadState === 'error' && invitations.length === 0 ? 'Failed to load invitations' : null
          }
          onRetry={() => void actions.loadInvitations()}
          rowActions={rowActions}
          emptyReason="no_records"
          emptyTitle="No invitations yet"
          emptyDescription="Invitations you create appear here until they are accepted, expire or are cancelled."
        />
      </PageContent>
      <InviteDialog open={inviting} onClose={() => setInviting(false)} />
      <ConfirmDialog
        open={cancelling !== null}
        destructive
        title="Cancel invitation"
        description={`Cancel the invitation to ${cancelling?.email ?? ''}? Its link stops working.`}
        confirmLabel="Cancel invitation"
        cancelLabel="Keep invitation"
        onCancel={() => setCancelling(null)}
        onConfirm={() => {
          if (cancelling) void actions.cancelInvitation(cancelling.id);
          setCancelling(null);
        }}
      />
      <Dialog open={issued !== null} onOpenChange={(open) => (open ? undefined : setIssued(null))}>
        <DialogContent className="max-w-lg">
          {issued ? <InvitationLink issued={issued} onDone={() => setIssued(null)} /> : null}
        </DialogContent>
      </Dialog>
    </PageLayout>
  );
}
