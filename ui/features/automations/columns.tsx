// The columns of the automation list and the status badge rows and executions share. The
// table itself is the shared data table; this file only says what each column shows.
import { createColumnHelper } from '@tanstack/react-table';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { AUTOMATION_STATUSES, triggerLabel } from '@/features/automations/mappers';
import type { Automation } from '@/features/automations/types';

/** A status by its key: the tone follows the key, the label the status list when it knows it. */
export function AutomationStatusBadge({ status }: { status: string }) {
  const label = AUTOMATION_STATUSES.find((choice) => choice.value === status)?.label;
  return <StatusBadge status={status} size="sm" dot {...(label ? { label } : {})} />;
}

const column = createColumnHelper<Automation>();

export const automationColumns = [
  column.accessor('name', {
    header: 'Name',
    cell: ({ row }) => (
      <div className="flex min-w-0 max-w-[24rem] flex-col">
        <span className="truncate font-medium text-fg-primary">{row.original.name}</span>
        {row.original.description ? (
          <span className="truncate text-xs text-fg-secondary">{row.original.description}</span>
        ) : null}
      </div>
    ),
  }),
  column.accessor('status', {
    header: 'Status',
    size: 120,
    cell: ({ getValue }) => <AutomationStatusBadge status={getValue()} />,
  }),
  column.accessor('trigger_type', {
    header: 'Trigger',
    size: 190,
    cell: ({ getValue }) => triggerLabel(getValue()),
  }),
  column.accessor('last_error_summary', {
    header: 'Last error',
    cell: ({ getValue }) => {
      const summary = getValue();
      return summary ? (
        <span title={summary} className="block max-w-[18rem] truncate text-danger">
          {summary}
        </span>
      ) : (
        <span className="text-fg-secondary">—</span>
      );
    },
  }),
  column.accessor('updated_at', {
    header: 'Updated',
    size: 140,
    cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
  }),
];
