// The member page at /app/team/:memberId: who the member is, their role and what it allows,
// the work assigned to them, and the changes an administrator makes to the membership.
import { ArrowLeft, UserX } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { groupDigits } from '@/components/count';
import { FactList } from '@/components/fact-list';
import { FormField } from '@/components/form';
import { Select } from '@/components/input';
import { PageHeader, PageLayout, PageSection } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { AccessRestrictedState, EmptyState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { storeView, type LoadState } from '@/core/store-kit';
import { usePermissions } from '@/core/use-permissions';
import type { Conversation } from '@/features/inbox/public';
import { joinedDate, MemberAvatar, MemberStatusBadge } from '@/features/team/columns';
import { EditMemberDialog } from '@/features/team/edit-member-dialog';
import { useTeamLiveUpdates } from '@/features/team/live';
import { assignableRoles, isOwnerProtected, roleOf } from '@/features/team/mappers';
import { useTeamStore, type TeamSlice } from '@/features/team/slice';
import type { TeamMember } from '@/features/team/types';
import type { Ticket } from '@/features/tickets/public';

/** The other domains' held records this page lists, and their loads. */
interface AssignedWork {
  tickets: Ticket[];
  ticketState: LoadState;
  loadTickets(): Promise<void>;
  conversations: Conversation[];
  conversationState: LoadState;
  loadConversations(): Promise<void>;
}
const useWorkStore = storeView<AssignedWork & Pick<TeamSlice, 'members'>>();

const APP_TITLE = 'Corvel CRM';
const SHOWN_KEYS = 24;
const SHOWN_WORK = 6;

export default function MemberDetailScreen() {
  const { memberId = '' } = useParams();
  const { can } = usePermissions();
  const allowed = can('team.view');
  const member = useTeamStore((state) => state.members.find((held) => held.id === memberId));
  const teamState = useTeamStore((state) => state.teamState);

  useEffect(() => {
    if (!allowed) return;
    const { loadMembers, loadRoles, roles } = useTeamStore.getState();
    // The counts of open work move all day, so the member is read afresh.
    void loadMembers();
    if (roles.length === 0) void loadRoles();
  }, [allowed, memberId]);

  const canTickets = can('tickets.view');
  const canInbox = can('inbox.view');
  useEffect(() => {
    const work = useWorkStore.getState();
    if (canTickets && work.tickets.length === 0) void work.loadTickets();
    if (canInbox && work.conversations.length === 0) void work.loadConversations();
  }, [canTickets, canInbox]);

  const name = member?.displayName;
  useEffect(() => {
    if (!name) return;
    document.title = `${name} — ${APP_TITLE}`;
    return () => {
      document.title = APP_TITLE;
    };
  }, [name]);

  if (!allowed) {
    return (
      <PageLayout variant="detail" label="Member">
        <AccessRestrictedState permissionKey="team.view" />
      </PageLayout>
    );
  }
  if (!member) {
    return (
      <PageLayout variant="detail" label="Member">
        <h1 className="sr-only">Member</h1>
        {teamState === 'loading' || teamState === 'idle' ? (
          <div role="status" aria-label="Loading member" className="flex flex-col gap-4">
            <Skeleton className="h-8 w-64" />
            <Skeleton className="h-40 w-full" />
          </div>
        ) : (
          <EmptyState
            icon={UserX}
            title="Member not found"
            description="The requested team member does not exist."
            action={
              <Button asChild variant="secondary">
                <Link to="/app/team">Back to team</Link>
              </Button>
            }
          />
        )}
      </PageLayout>
    );
  }
  return <MemberDetail member={member} />;
}

function MemberDetail({ member }: { member: TeamMember }) {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const roles = useTeamStore((state) => state.roles);
  const myMembership = useTeamStore((state) => state.session?.membershipId ?? '');
  const actions = useTeamStore.getState();
  useTeamLiveUpdates();

  const [busy, setBusy] = useState(false);
  const [editing, setEditing] = useState(false);
  const [confirming, setConfirming] = useState<'suspend' | 'deactivate' | null>(null);

  const role = roleOf(member, roles);
  const isSelf = member.id === myMembership;
  const ownerProtected = isOwnerProtected(member, roles);
  // Nobody changes their own role or suspends themselves: the service refuses it anyway.
  const roleEditable = can('team.change_role') && !ownerProtected && !isSelf;
  const canSuspend = can('team.suspend') && !ownerProtected && !isSelf;
  const canDeactivate = can('team.deactivate') && !ownerProtected && !isSelf;

  const run = async (change: () => Promise<boolean>): Promise<boolean> => {
    setBusy(true);
    try {
      return await change();
    } finally {
      setBusy(false);
    }
  };

  const confirm = async () => {
    const kind = confirming;
    if (!kind) return;
    const done = await run(() =>
      kind === 'suspend' ? actions.suspendMember(member.id) : actions.deactivateMember(member.id),
    );
    setConfirming(null);
    if (done) navigate('/app/team');
  };

  const description = [member.jobTitle, member.department].filter(Boolean).join(' · ');
  return (
    <PageLayout variant="detail" label="Member">
      <Link
        to="/app/team"
        className="focus-ring inline-flex w-fit items-center gap-1.5 rounded-sm text-sm font-medium text-fg-secondary hover:text-fg-primary"
      >
        <ArrowLeft aria-hidden className="size-4" />
        Team
      </Link>
      <PageHeader
        title={member.displayName}
        description={description || undefined}
        actions={
          <>
            <MemberStatusBadge status={member.status} where="page" />
            {can('team.edit') ? (
              <Button variant="secondary" onClick={() => setEditing(true)}>
                Edit
              </Button>
            ) : null}
          </>
        }
      />
      <div className="grid gap-5 lg:grid-cols-3">
        <Card className="p-5">
          <PageSection title="Identity">
            <div className="flex items-center gap-3">
              <MemberAvatar member={member} size="lg" />
              <div className="min-w-0">
                <p className="truncate font-medium text-fg-primary">{member.displayName}</p>
                <p className="truncate text-sm text-fg-secondary">{member.email}</p>
              </div>
            </div>
            <FactList
              facts={[
                { key: 'phone', label: 'Phone', value: member.phone || '—' },
                { key: 'joined', label: 'Joined', value: joinedDate(member.joinedAt) },
                {
                  key: 'active',
                  label: 'Last active',
                  value: member.lastActiveAt ? <RelativeTime value={member.lastActiveAt} /> : '—',
                },
              ]}
            />
          </PageSection>
        </Card>
        <Card className="p-5">
          <PageSection title="Role">
            <div>
              <p className="font-medium text-fg-primary">{role?.name ?? member.roleId}</p>
              <p className="mt-1 text-sm text-fg-secondary">
                {role?.description || 'Role metadata unavailable.'}
              </p>
            </div>
            {ownerProtected ? (
              <p className="text-sm text-fg-secondary">
                Owner role changes are protected by backend validation.
              </p>
            ) : roleEditable ? (
              <FormField label="Change role">
                <Select
                  value={member.roleId}
                  disabled={busy}
                  onChange={(event) => {
                    const next = event.target.value;
                    if (next !== member.roleId)
                      void run(() => actions.changeMemberRole(member.id, next));
                  }}
                >
                  {role ? null : <option value={member.roleId}>{member.roleId}</option>}
                  {assignableRoles(roles).map((offered) => (
                    <option key={offered.id} value={offered.id}>
                      {offered.name}
                    </option>
                  ))}
                </Select>
              </FormField>
            ) : isSelf && can('team.change_role') ? (
              <p className="text-sm text-fg-secondary">You cannot change your own role.</p>
            ) : null}
          </PageSection>
        </Card>
        <Card className="p-5">
          <PageSection title="Actions">
            <div className="flex flex-wrap gap-2">
              {member.status === 'active' && canSuspend ? (
                <Button
                  variant="danger-outline"
                  disabled={busy}
                  onClick={() => setConfirming('suspend')}
                >
                  Suspend member
                </Button>
              ) : null}
              {member.status === 'suspended' && can('team.suspend') ? (
                <Button
                  variant="secondary"
                  disabled={busy}
                  onClick={() => void run(() => actions.reactivateMember(member.id))}
                >
                  Reactivate
                </Button>
              ) : null}
              {member.status !== 'deactivated' && canDeactivate ? (
                <Button
                  variant="danger"
                  disabled={busy}
                  onClick={() => setConfirming('deactivate')}
                >
                  Deactivate
                </Button>
              ) : null}
            </div>
          </PageSection>
        </Card>
      </div>
      <Card className="p-5">
        <PageSection
          title="Effective permissions"
          subheading="Permissions are inherited from the member's assigned role."
        >
          {role ? (
            <>
              <p className="text-sm text-fg">
                {groupDigits(role.permissions.length)} permissions assigned to {role.name}.
              </p>
              <ul className="flex flex-wrap gap-1.5" aria-label="Permission keys">
                {role.permissions.slice(0, SHOWN_KEYS).map((key) => (
                  <li key={key}>
                    <StatusBadge status="neutral" label={key} keepCase size="sm" />
                  </li>
                ))}
                {role.permissions.length > SHOWN_KEYS ? (
                  <li>
                    <StatusBadge
                      status="neutral"
                      label={`+${role.permissions.length - SHOWN_KEYS} more`}
                      keepCase
                      size="sm"
                    />
                  </li>
                ) : null}
              </ul>
            </>
          ) : (
            <EmptyState
              compact
              title="Role unavailable"
              description="Effective permissions cannot be shown until role metadata loads."
            />
          )}
        </PageSection>
      </Card>
      <div className="grid gap-5 lg:grid-cols-2">
        <AssignedTickets memberId={member.id} />
        <AssignedConversations memberId={member.id} />
      </div>
      <Card className="p-5">
        <PageSection title="Activity">
          <EmptyState
            compact
            title="No member activity feed"
            description="Member-specific audit activity is available from the Audit module."
          />
        </PageSection>
      </Card>
      <EditMemberDialog
        member={member}
        open={editing}
        roleEditable={roleEditable}
        onClose={() => setEditing(false)}
      />
      <ConfirmDialog
        open={confirming === 'suspend'}
        destructive
        busy={busy}
        title="Suspend member"
        description={`Suspend ${member.displayName}? They will not be able to log in until reactivated.`}
        confirmLabel="Suspend member"
        onCancel={() => setConfirming(null)}
        onConfirm={() => void confirm()}
      />
      <ConfirmDialog
        open={confirming === 'deactivate'}
        destructive
        busy={busy}
        title="Deactivate member"
        description={`Deactivate ${member.displayName}? Historical attribution is preserved and backend validation protects final owners.`}
        confirmLabel="Deactivate member"
        cancelLabel="Keep member"
        onCancel={() => setConfirming(null)}
        onConfirm={() => void confirm()}
      />
    </PageLayout>
  );
}

function AssignedTickets({ memberId }: { memberId: string }) {
  const navigate = useNavigate();
  const tickets = useWorkStore((state) => state.tickets);
  const assigned = tickets
    .filter((ticket) => ticket.assignedAgentId === memberId)
    .slice(0, SHOWN_WORK);
  return (
    <Card className="p-5">
      <PageSection title="Assigned tickets">
        {assigned.length === 0 ? (
          <EmptyState
            compact
            title="No assigned tickets"
            description="No tickets are currently assigned to this member."
          />
        ) : (
          <ul className="flex flex-col divide-y divide-line">
            {assigned.map((ticket) => (
              <li key={ticket.id}>
                <button
                  type="button"
                  onClick={() => navigate(`/app/tickets/${encodeURIComponent(ticket.id)}`)}
                  className="focus-ring flex w-full items-center gap-3 rounded-md px-1 py-2 text-left text-sm hover:bg-soft"
                >
                  <strong className="shrink-0 font-semibold text-fg-primary">
                    {ticket.ticketNumber}
                  </strong>
                  <span className="min-w-0 flex-1 truncate">{ticket.title}</span>
                  <StatusBadge status={ticket.status} size="sm" />
                </button>
              </li>
            ))}
          </ul>
        )}
      </PageSection>
    </Card>
  );
}

function AssignedConversations({ memberId }: { memberId: string }) {
  const navigate = useNavigate();
  const conversations = useWorkStore((state) => state.conversations);
  const assigned = conversations
    .filter((conversation) => conversation.assignment.agentId === memberId)
    .slice(0, SHOWN_WORK);
  return (
    <Card className="p-5">
      <PageSection title="Assigned conversations">
        {assigned.length === 0 ? (
          <EmptyState
            compact
            title="No assigned conversations"
            description="No conversations are currently assigned to this member."
          />
        ) : (
          <ul className="flex flex-col divide-y divide-line">
            {assigned.map((conversation) => (
              <li key={conversation.id}>
                <button
                  type="button"
                  onClick={() => navigate(`/app/inbox/${encodeURIComponent(conversation.id)}`)}
                  className="focus-ring flex w-full items-center gap-3 rounded-md px-1 py-2 text-left text-sm hover:bg-soft"
                >
                  <span className="min-w-0 flex-1 truncate">
                    {conversation.lastMessagePreview.slice(0, 60)}
                  </span>
                  <span className="shrink-0 text-xs text-fg-secondary">
                    {conversation.unreadCount} unread
                  </span>
                  <StatusBadge status={conversation.status} size="sm" />
                </button>
              </li>
            ))}
          </ul>
        )}
      </PageSection>
    </Card>
  );
}
