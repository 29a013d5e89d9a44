// The columns of the template list. The table itself is the shared data table; this file only
// says what each column shows. Bodies are React text, so whatever a template holds is shown as
// the characters it is, never as markup.
import { createColumnHelper } from '@tanstack/react-table';
import { Archive, ArchiveRestore, Copy, Pencil } from 'lucide-react';
import { Button } from '@/components/button';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import {
  categoryLabel,
  categoryTone,
  templateStatusBadge,
  variablesLabel,
} from '@/features/templates/mappers';
import type { MessageTemplate } from '@/features/templates/types';

export function CategoryChip({ category }: { category: string }) {
  return (
    <StatusBadge
      status={category}
      tone={categoryTone(category)}
      label={categoryLabel(category)}
      size="sm"
    />
  );
}

export function TemplateStatusBadge({ status }: { status: string }) {
  const { label, tone } = templateStatusBadge(status);
  return <StatusBadge status={status} tone={tone} label={label} size="sm" />;
}

export interface TemplateRowActions {
  /** Each is absent when the user may not do it. */
  edit?: (template: MessageTemplate) => void;
  duplicate?: (template: MessageTemplate) => void;
  archive?: (template: MessageTemplate) => void;
  restore?: (template: MessageTemplate) => void;
}

const column = createColumnHelper<MessageTemplate>();

export function templateColumns({ edit, duplicate, archive, restore }: TemplateRowActions) {
  const columns = [
    column.accessor('name', {
      header: 'Name',
      cell: ({ row }) => (
        <div className="flex min-w-0 max-w-[28rem] flex-col">
          <span className="truncate font-semibold text-fg-primary">{row.original.name}</span>
          <span className="truncate text-xs text-fg-secondary">{row.original.body}</span>
        </div>
      ),
    }),
    column.accessor('category', {
      header: 'Category',
      size: 140,
      cell: ({ getValue }) => <CategoryChip category={getValue()} />,
    }),
    column.accessor('language', {
      header: 'Language',
      size: 100,
      cell: ({ getValue }) => <span className="tabular-nums">{getValue().toUpperCase()}</span>,
    }),
    column.accessor('variables', {
      header: 'Variables',
      size: 100,
      cell: ({ getValue }) => variablesLabel(getValue().length),
    }),
    column.accessor('status', {
      header: 'Status',
      size: 110,
      cell: ({ getValue }) => <TemplateStatusBadge status={getValue()} />,
    }),
    column.accessor('updatedAt', {
      header: 'Updated',
      size: 140,
      cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
    }),
  ];
  if (!edit && !duplicate && !archive && !restore) return columns;
  return [
    ...columns,
    column.display({
      id: 'actions',
      header: () => <span className="sr-only">Actions</span>,
      cell: ({ row }) => {
        const template = row.original;
        const archived = template.status === 'archived';
        return (
          <div className="flex justify-end gap-1">
            {edit ? (
              <Button
                variant="ghost"
                size="sm"
                aria-label={`Edit ${template.name}`}
                onClick={() => edit(template)}
              >
                <Pencil aria-hidden />
                Edit
              </Button>
            ) : null}
            {duplicate ? (
              <Button
                variant="ghost"
                size="sm"
                aria-label={`Duplicate ${template.name}`}
                onClick={() => duplicate(template)}
              >
                <Copy aria-hidden />
                Duplicate
              </Button>
            ) : null}
            {archived && restore ? (
              <Button
                variant="ghost"
                size="sm"
                aria-label={`Restore ${template.name}`}
                onClick={() => restore(template)}
              >
                <ArchiveRestore aria-hidden />
                Restore
              </Button>
            ) : null}
            {!archived && archive ? (
              <Button
                variant="ghost"
                size="sm"
                aria-label={`Archive ${template.name}`}
                onClick={() => archive(template)}
              >
                <Archive aria-hidden />
                Archive
              </Button>
            ) : null}
          </div>
        );
      },
    }),
  ];
}
