// The columns of the segment list. The table itself is the shared data table; this file only
// says what each column shows.
import { createColumnHelper } from '@tanstack/react-table';
import { Pencil, Trash2, Users } from 'lucide-react';
import { Button } from '@/components/button';
import { groupDigits } from '@/components/count';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { fieldLabel, operatorLabel } from '@/features/segments/mappers';
import type { Segment, SegmentRule } from '@/features/segments/types';

export interface SegmentRowActions {
  /** Each is absent when the user may not do it. */
  edit?: (segment: Segment) => void;
  remove?: (segment: Segment) => void;
}

function RuleChip({ rule }: { rule: SegmentRule }) {
  const operator = operatorLabel(rule.operator).toLowerCase();
  return (
    <span
      title={`${fieldLabel(rule.field)} ${operator} ${rule.value}`}
      className="inline-flex min-w-0 max-w-[14rem] items-center gap-1 rounded-md border border-line bg-subtle px-2 py-0.5 text-xs text-fg-primary"
    >
      <strong className="shrink-0 font-semibold">{fieldLabel(rule.field)}</strong>
      <span className="shrink-0 text-fg-secondary">{operator}</span>
      <em className="truncate">{rule.value}</em>
    </span>
  );
}

function RulesCell({ rules }: { rules: SegmentRule[] }) {
  if (rules.length === 0) {
    return <StatusBadge status="all" tone="info" label="All customers" size="sm" />;
  }
  return (
    <div className="flex flex-wrap items-center gap-1">
      {rules.slice(0, 2).map((rule) => (
        <RuleChip key={rule.id} rule={rule} />
      ))}
      {rules.length > 2 ? (
        <span className="text-xs text-fg-secondary">+{rules.length - 2} more</span>
      ) : null}
    </div>
  );
}

function AudienceCell({ count }: { count: number | null }) {
  if (count === null) {
    return <StatusBadge status="unknown" tone="neutral" label="Unknown" size="sm" />;
  }
  return (
    <span
      title={`Estimated ${groupDigits(count)} customers match this segment`}
      className="inline-flex items-center gap-1 rounded-full bg-accent-soft px-2 py-0.5 text-xs font-medium tabular-nums text-accent-strong dark:text-accent"
    >
      <Users aria-hidden className="size-3.5" />
      {groupDigits(count)}
    </span>
  );
}

const column = createColumnHelper<Segment>();

export function segmentColumns({ edit, remove }: SegmentRowActions) {
  const columns = [
    column.accessor('name', {
      header: 'Name',
      cell: ({ row }) => (
        <div className="flex min-w-0 max-w-[24rem] flex-col">
          <span className="truncate font-semibold text-fg-primary">{row.original.name}</span>
          {row.original.description ? (
            <span className="truncate text-xs text-fg-secondary">{row.original.description}</span>
          ) : null}
        </div>
      ),
    }),
    column.accessor('rules', {
      header: 'Rules',
      cell: ({ getValue }) => <RulesCell rules={getValue()} />,
    }),
    column.accessor('estimatedCount', {
      header: 'Est. audience',
      size: 140,
      cell: ({ getValue }) => <AudienceCell count={getValue()} />,
    }),
    column.accessor('updatedAt', {
      header: 'Updated',
      size: 140,
      cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
    }),
  ];
  if (!edit && !remove) return columns;
  return [
    ...columns,
    column.display({
      id: 'actions',
      header: () => <span className="sr-only">Actions</span>,
      size: 96,
      cell: ({ row }) => {
        const segment = row.original;
        return (
          <div className="flex justify-end gap-1">
            {edit ? (
              <Button
                variant="ghost"
                size="icon-sm"
                aria-label={`Edit ${segment.name}`}
                onClick={() => edit(segment)}
              >
                <Pencil aria-hidden />
              </Button>
            ) : null}
            {remove ? (
              <Button
                variant="ghost"
                size="icon-sm"
                aria-label={`Delete ${segment.name}`}
                className="text-danger hover:text-danger"
                onClick={() => remove(segment)}
              >
                <Trash2 aria-hidden />
              </Button>
            ) : null}
          </div>
        );
      },
    }),
  ];
}
