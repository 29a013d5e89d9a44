// The columns of the task list. The table itself is the shared data table; this file only says
// what each column shows.
import { createColumnHelper } from '@tanstack/react-table';
import { Circle, CircleCheck } from 'lucide-react';
import { cn } from '@/components/lib/cn';
import { StatusBadge } from '@/components/status-badge';
import { formatAbsoluteTime, RelativeTime } from '@/components/time';
import { isOverdue, priorityTone } from '@/features/tasks/mappers';
import type { Task } from '@/features/tasks/types';

const column = createColumnHelper<Task>();

/** The columns as of `now`, which decides what is overdue. */
export function taskColumns(now: Date) {
  return [
    column.display({
      id: 'done',
      header: () => <span className="sr-only">Done</span>,
      size: 44,
      cell: ({ row }) =>
        row.original.status === 'completed' ? (
          <span role="img" aria-label="Completed" className="grid text-status-success">
            <CircleCheck aria-hidden className="size-4" />
          </span>
        ) : (
          <span role="img" aria-label="Open" className="grid text-muted">
            <Circle aria-hidden className="size-4" />
          </span>
        ),
    }),
    column.accessor('title', {
      header: 'Title',
      cell: ({ row }) => {
        const task = row.original;
        const done = task.status === 'completed';
        return (
          <span className="block min-w-0">
            <span
              className={cn(
                'block truncate font-medium',
                done ? 'text-muted line-through' : 'text-fg-primary',
              )}
            >
              {task.title}
            </span>
            {task.description ? (
              <span className="block truncate text-xs text-fg-secondary">{task.description}</span>
            ) : null}
          </span>
        );
      },
    }),
    column.accessor('status', {
      header: 'Status',
      size: 130,
      cell: ({ getValue }) => <StatusBadge status={getValue()} size="sm" />,
    }),
    column.accessor('priority', {
      header: 'Priority',
      size: 110,
      cell: ({ getValue }) => (
        <StatusBadge status={priorityTone(getValue())} label={getValue()} size="sm" />
      ),
    }),
    column.accessor('due_at', {
      id: 'due',
      header: 'Due',
      size: 230,
      cell: ({ row }) => {
        const task = row.original;
        if (task.due_at === null) return <span className="text-muted">—</span>;
        const late = isOverdue(task, now);
        return (
          <span className={cn('whitespace-nowrap tabular-nums', late && 'text-danger')}>
            {formatAbsoluteTime(task.due_at)}
            {late ? ' (overdue)' : ''}
          </span>
        );
      },
    }),
    column.accessor('created_at', {
      id: 'created',
      header: 'Created',
      size: 150,
      cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
    }),
  ];
}
