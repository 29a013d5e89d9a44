// The columns of the roles table; the table itself is the shared data table.
import { createColumnHelper } from '@tanstack/react-table';
import { Link } from 'react-router-dom';
import { groupDigits } from '@/components/count';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import type { Role } from '@/features/roles/types';

/** "System" or "Custom", and "Default" for the role new invitations get. */
export function RoleBadges({
  role,
  system,
  custom,
}: {
  role: Role;
  system: string;
  custom: string;
}) {
  return (
    <span className="flex flex-wrap items-center gap-1.5">
      {role.isSystem ? (
        <StatusBadge status="neutral" label={system} size="sm" />
      ) : (
        <StatusBadge status="active" label={custom} size="sm" />
      )}
      {role.isDefault ? <StatusBadge status="queued" label="Default" size="sm" /> : null}
    </span>
  );
}

const column = createColumnHelper<Role>();

export const roleColumns = [
  column.accessor('name', {
    header: 'Role name',
    cell: ({ row }) => (
      <Link
        to={`/app/roles/${encodeURIComponent(row.original.id)}`}
        className="focus-ring rounded-sm font-semibold text-fg-primary hover:text-accent hover:underline"
      >
        {row.original.name}
      </Link>
    ),
  }),
  column.accessor('description', {
    header: 'Description',
    cell: ({ getValue }) => (
      <span className="line-clamp-2 max-w-[28rem] text-fg-secondary">
        {getValue() || 'No description'}
      </span>
    ),
  }),
  column.accessor('memberCount', {
    header: 'Members',
    size: 100,
    cell: ({ getValue }) => <span className="tabular-nums">{groupDigits(getValue())}</span>,
  }),
  column.accessor((role) => role.permissions.length, {
    id: 'permissions',
    header: 'Permissions',
    size: 110,
    cell: ({ getValue }) => <span className="tabular-nums">{getValue()}</span>,
  }),
  column.display({
    id: 'classification',
    header: 'Classification',
    size: 170,
    cell: ({ row }) => <RoleBadges role={row.original} system="System" custom="Custom" />,
  }),
  column.accessor('updatedAt', {
    header: 'Updated',
    size: 140,
    cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
  }),
];
