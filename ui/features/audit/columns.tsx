import type { ColumnDef } from '@tanstack/react-table';
import { ChevronRight } from 'lucide-react';
import { Button } from '@/components/button';
import { StatusBadge } from '@/components/status-badge';
import { AbsoluteTime } from '@/components/time';
import { entityTypeLabel, severityBadgeKey } from '@/features/audit/mappers';
import type { AuditEvent } from '@/features/audit/types';

/** `broadcast.created` in the monospace chip that marks an action name everywhere. */
export function ActionChip({ action }: { action: string }) {
  return (
    <code className="inline-block max-w-full truncate rounded-sm bg-soft px-1.5 py-0.5 align-middle font-mono text-xs text-fg-primary ring-1 ring-inset ring-line">
      {action}
    </code>
  );
}

export function SeverityBadge({ event, dot = false }: { event: AuditEvent; dot?: boolean }) {
  return (
    <StatusBadge
      status={severityBadgeKey(event.severity)}
      label={event.severity}
      size={dot ? 'md' : 'sm'}
      dot={dot}
    />
  );
}

/** "Team Member — Otieno Odhiambo", or just the kind when the record has no label. */
export function entityText(event: AuditEvent): string {
  const kind = entityTypeLabel(event.entityType);
  return event.entityLabel ? `${kind} — ${event.entityLabel}` : kind;
}

export function auditColumns(open: (eventId: string) => void): ColumnDef<AuditEvent>[] {
  return [
    {
      id: 'createdAt',
      header: 'Time',
      size: 168,
      cell: ({ row }) => (
        <AbsoluteTime value={row.original.createdAt} className="tabular-nums text-fg-secondary" />
      ),
    },
    {
      id: 'actor',
      header: 'Actor',
      size: 180,
      cell: ({ row }) => (
        <span className="block max-w-[180px] truncate font-medium text-fg-primary">
          {row.original.actorDisplayName}
        </span>
      ),
    },
    {
      id: 'action',
      header: 'Action',
      size: 200,
      cell: ({ row }) => <ActionChip action={row.original.action} />,
    },
    {
      id: 'entity',
      header: 'Entity',
      size: 240,
      cell: ({ row }) => (
        <span className="block max-w-[240px] truncate" title={entityText(row.original)}>
          {entityText(row.original)}
        </span>
      ),
    },
    {
      id: 'summary',
      header: 'Summary',
      // Takes the room the others leave; a cell of zero minimum width lets the text clamp.
      meta: { className: 'w-full max-w-0' },
      cell: ({ row }) => (
        <p className="truncate text-fg-secondary" title={row.original.summary}>
          {row.original.summary}
        </p>
      ),
    },
    {
      id: 'severity',
      header: 'Severity',
      size: 112,
      cell: ({ row }) => <SeverityBadge event={row.original} />,
    },
    {
      id: 'open',
      header: () => <span className="sr-only">Open</span>,
      size: 56,
      meta: { className: 'text-right' },
      cell: ({ row }) => (
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label={`Open audit event ${row.original.id}`}
          onClick={() => open(row.original.id)}
          className="text-muted"
        >
          <ChevronRight aria-hidden />
        </Button>
      ),
    },
  ];
}
