// The columns of the member list. The table itself is the shared data table; this file only
// says what each column shows.
import { createColumnHelper } from '@tanstack/react-table';
import { Link } from 'react-router-dom';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { cn } from '@/components/lib/cn';
import { memberStatusBadgeKey } from '@/features/team/member-status';
import type { TeamMember } from '@/features/team/types';

const joinedFormat = new Intl.DateTimeFormat('en-KE', {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
});

/** "03 Nov 2025", or "—" for a missing or unreadable time. */
export function joinedDate(value: string): string {
  const date = value ? new Date(value) : null;
  return date && !Number.isNaN(date.getTime()) ? joinedFormat.format(date) : '—';
}

export function MemberAvatar({ member, size = 'sm' }: { member: TeamMember; size?: 'sm' | 'lg' }) {
  return (
    <span
      aria-hidden
      className={cn(
        'grid shrink-0 place-items-center rounded-full bg-accent-soft font-semibold text-accent-strong dark:text-accent',
        size === 'sm' ? 'size-8 text-xs' : 'size-12 text-base',
      )}
    >
      {member.avatar}
    </span>
  );
}

export function MemberStatusBadge({ status, where }: { status: string; where: 'table' | 'page' }) {
  return (
    <StatusBadge
      status={memberStatusBadgeKey(status, where)}
      label={status}
      keepCase
      dot
      size={where === 'table' ? 'sm' : 'md'}
    />
  );
}

const dash = <span className="text-muted">—</span>;
const column = createColumnHelper<TeamMember>();

export function memberColumns({ roleName }: { roleName: (roleId: string) => string }) {
  return [
    column.accessor('displayName', {
      header: 'Member',
      cell: ({ row }) => {
        const member = row.original;
        return (
          <span className="flex min-w-0 items-center gap-3">
            <MemberAvatar member={member} />
            <span className="min-w-0">
              <Link
                to={`/app/team/${encodeURIComponent(member.id)}`}
                className="focus-ring block truncate rounded-sm font-medium text-fg-primary hover:underline"
              >
                {member.displayName}
              </Link>
              <span className="block truncate text-xs text-fg-secondary">{member.email}</span>
            </span>
          </span>
        );
      },
    }),
    column.accessor('roleId', {
      header: 'Role',
      cell: ({ getValue }) => roleName(getValue()),
    }),
    column.accessor('status', {
      header: 'Status',
      size: 130,
      cell: ({ getValue }) => <MemberStatusBadge status={getValue()} where="table" />,
    }),
    column.accessor('department', {
      header: 'Department',
      cell: ({ getValue }) => getValue() || dash,
    }),
    column.accessor('assignedConversationCount', {
      header: 'Conversations',
      size: 120,
      meta: { className: 'tabular-nums' },
    }),
    column.accessor('assignedTicketCount', {
      header: 'Tickets',
      size: 90,
      meta: { className: 'tabular-nums' },
    }),
    column.accessor('lastActiveAt', {
      header: 'Last active',
      size: 140,
      cell: ({ getValue }) =>
        getValue() ? <RelativeTime value={getValue()} className="text-fg-secondary" /> : dash,
    }),
    column.accessor('joinedAt', {
      header: 'Joined',
      size: 130,
      cell: ({ getValue }) => joinedDate(getValue()),
    }),
  ];
}
