import {
  flexRender,
  getCoreRowModel,
  useReactTable,
  type ColumnDef,
  type RowData,
  type SortingState,
  type Updater,
} from '@tanstack/react-table';
import {
  ArrowDown,
  ArrowUp,
  ChevronsUpDown,
  Ellipsis,
  FileSearch,
  Filter,
  Search,
  ShieldOff,
  TriangleAlert,
} from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { Button } from './button';
import { Checkbox } from './checkbox';
import { DataTablePagination } from './data-table-pagination';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from './dropdown-menu';
import { cn } from './lib/cn';
import { EmptyState } from './states';
import type { Sorting } from './use-table-state';

declare module '@tanstack/react-table' {
  // Presentation hints a screen's column definitions may carry.
  // eslint-disable-next-line @typescript-eslint/no-unused-vars
  interface ColumnMeta<TData extends RowData, TValue> {
    /** Classes for the body cells (alignment, emphasis). */
    className?: string;
    /** Classes for the header cell. */
    headerClassName?: string;
  }
}

export type TableEmptyReason =
  'no_records' | 'no_filter_match' | 'no_search_match' | 'permission_denied';

const emptyReasons: Record<
  TableEmptyReason,
  { icon: ReactNode; title: string; description: string }
> = {
  no_records: {
    icon: <FileSearch />,
    title: 'No records yet',
    description: 'Create your first record to get started.',
  },
  no_filter_match: {
    icon: <Filter />,
    title: 'No matches',
    description: 'No records match the active filters. Clear your filters to see all records.',
  },
  no_search_match: {
    icon: <Search />,
    title: 'No search results',
    description: 'No records matched your search. Try a different search term.',
  },
  permission_denied: {
    icon: <ShieldOff />,
    title: 'Access restricted',
    description: "You don't have permission to view these records.",
  },
};

export interface TableEmptyStateProps {
  reason?: TableEmptyReason;
  title?: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
}

export function TableEmptyState({
  reason = 'no_records',
  title,
  description,
  action,
}: TableEmptyStateProps) {
  const preset = emptyReasons[reason];
  return (
    <EmptyState
      icon={preset.icon}
      title={title ?? preset.title}
      description={description ?? preset.description}
      action={action}
    />
  );
}

export interface RowAction<T> {
  label: string;
  onSelect: (row: T) => void;
  icon?: ReactNode;
  destructive?: boolean;
  disabled?: (row: T) => boolean;
}

export interface BulkAction<T> {
  label: string;
  onAction: (rows: T[]) => void;
  icon?: ReactNode;
  destructive?: boolean;
}

export interface DataTableProps<T> {
  rows: T[];
  // Accessor columns of different value types share one array (TanStack's own advice).
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  columns: ColumnDef<T, any>[];
  totalRows: number;
  pageIndex: number;
  pageSize: number;
  sorting?: Sorting;
  isLoading?: boolean;
  /** A failed load: an Error (or ApiError) whose message is shown, or the text itself. */
  error?: { message?: string } | string | null;
  onPageChange?: (pageIndex: number) => void;
  onPageSizeChange?: (pageSize: number) => void;
  onSortingChange?: (sorting: Sorting) => void;
  onRetry?: () => void;
  /** The field that identifies a row; selection is held by it. */
  rowIdKey?: keyof T & string;
  rowActions?: RowAction<T>[];
  bulkActions?: BulkAction<T>[];
  emptyReason?: TableEmptyReason;
  emptyTitle?: ReactNode;
  emptyDescription?: ReactNode;
  emptyAction?: ReactNode;
  /** Names the table for assistive technology. */
  caption: string;
  className?: string;
}

const SKELETON_WIDTHS = ['72%', '48%', '86%', '60%', '38%', '78%', '54%', '66%', '44%'];

function TableSkeleton({ columns }: { columns: number }) {
  const cells = Array.from({ length: Math.max(columns, 1) }, (_, i) => i);
  return (
    <div
      role="status"
      aria-label="Loading table data"
      aria-busy="true"
      className="overflow-hidden rounded-lg border border-line bg-main"
    >
      <div className="flex gap-4 border-b border-line bg-subtle px-4 py-3">
        {cells.map((i) => (
          <div key={i} className="h-3 flex-1 animate-shimmer rounded-full bg-line-strong/70" />
        ))}
      </div>
      {Array.from({ length: 8 }, (_, row) => (
        <div
          key={row}
          className="flex h-row items-center gap-4 border-b border-line px-4 last:border-b-0"
        >
          {cells.map((i) => (
            <div key={i} className="flex-1">
              <div
                className="h-2.5 animate-shimmer rounded-full bg-line"
                style={{ width: SKELETON_WIDTHS[(row * 3 + i * 5) % SKELETON_WIDTHS.length] }}
              />
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}

function errorMessage(error: { message?: string } | string): string {
  const text = typeof error === 'string' ? error : error.message;
  return text?.trim() ? text : 'An error occurred while loading this table. Please try again.';
}

function TableError({
  error,
  onRetry,
}: {
  error: { message?: string } | string;
  onRetry?: (() => void) | undefined;
}) {
  return (
    <div
      role="alert"
      className="flex flex-col items-center gap-3 rounded-lg border border-danger/25 bg-danger-soft/60 px-6 py-10 text-center"
    >
      <div
        aria-hidden
        className="grid size-11 place-items-center rounded-full bg-danger-soft text-danger ring-1 ring-inset ring-danger/20"
      >
        <TriangleAlert className="size-5" />
      </div>
      <div className="max-w-md">
        <h3 className="text-base font-semibold text-heading">Failed to load data</h3>
        <p className="mt-1 text-sm text-fg-secondary">{errorMessage(error)}</p>
      </div>
      {onRetry ? (
        <Button variant="secondary" onClick={onRetry}>
          Try again
        </Button>
      ) : null}
    </div>
  );
}

/**
 * The generic list table. Paging, sorting and filtering belong to the owner: the table shows
 * the rows it is given and reports what the user asks for.
 */
export function DataTable<T>({
  rows,
  columns,
  totalRows,
  pageIndex,
  pageSize,
  sorting = [],
  isLoading = false,
  error,
  onPageChange,
  onPageSizeChange,
  onSortingChange,
  onRetry,
  rowIdKey = 'id' as keyof T & string,
  rowActions,
  bulkActions,
  emptyReason,
  emptyTitle,
  emptyDescription,
  emptyAction,
  caption,
  className,
}: DataTableProps<T>) {
  const [selected, setSelected] = useState<ReadonlyMap<string, T>>(() => new Map());
  const idOf = (row: T) => String(row[rowIdKey]);
  const selectable = Boolean(bulkActions?.length);
  const hasRowActions = Boolean(rowActions?.length);

  const table = useReactTable<T>({
    data: rows,
    columns,
    // Only a column that sets its own size gets a width; the rest share what is left.
    defaultColumn: { size: undefined, enableSorting: false },
    getCoreRowModel: getCoreRowModel(),
    getRowId: (row) => String(row[rowIdKey]),
    manualPagination: true,
    manualSorting: true,
    manualFiltering: true,
    enableMultiSort: false,
    state: { sorting: sorting as SortingState },
    onSortingChange: (updater: Updater<SortingState>) => {
      const next = typeof updater === 'function' ? updater(sorting) : updater;
      onSortingChange?.(next.slice(0, 1).map(({ id, desc }) => ({ id, desc })));
    },
  });

  const pageIds = useMemo(() => rows.map((row) => String(row[rowIdKey])), [rows, rowIdKey]);
  const selectedOnPage = pageIds.filter((id) => selected.has(id)).length;
  const allOnPage = pageIds.length > 0 && selectedOnPage === pageIds.length;

  const toggleRow = (row: T, checked: boolean) =>
    setSelected((current) => {
      const next = new Map(current);
      if (checked) next.set(idOf(row), row);
      else next.delete(idOf(row));
      return next;
    });

  const togglePage = (checked: boolean) =>
    setSelected((current) => {
      const next = new Map(current);
      for (const row of rows) {
        if (checked) next.set(idOf(row), row);
        else next.delete(idOf(row));
      }
      return next;
    });

  if (isLoading) {
    return <TableSkeleton columns={columns.length + (selectable ? 1 : 0)} />;
  }
  if (error) {
    return <TableError error={error} onRetry={onRetry} />;
  }

  const columnCount = columns.length + (selectable ? 1 : 0) + (hasRowActions ? 1 : 0);
  const selectedCount = selected.size;

  return (
    <div className={cn('flex min-w-0 flex-col gap-2', className)}>
      {selectable && selectedCount > 0 ? (
        <div
          role="toolbar"
          aria-label={`${selectedCount} ${selectedCount === 1 ? 'row' : 'rows'} selected`}
          className="flex flex-wrap items-center gap-2 rounded-lg border border-accent/30 bg-accent-soft px-3 py-2 text-sm animate-fade-in"
        >
          <span className="mr-1 font-medium text-fg-primary tabular-nums">
            {selectedCount} selected
          </span>
          {bulkActions?.map((action) => (
            <Button
              key={action.label}
              size="sm"
              variant={action.destructive ? 'danger-outline' : 'secondary'}
              onClick={() => action.onAction([...selected.values()])}
            >
              {action.icon}
              {action.label}
            </Button>
          ))}
          <Button
            size="sm"
            variant="ghost"
            className="ml-auto"
            onClick={() => setSelected(new Map())}
          >
            Clear selection
          </Button>
        </div>
      ) : null}

      <div className="overflow-hidden rounded-lg border border-line bg-main shadow-sm">
        <div className="scrollbar-thin overflow-x-auto">
          <table
            aria-label={caption}
            aria-rowcount={totalRows}
            className="w-full border-collapse text-sm"
          >
            <caption className="sr-only">{caption}</caption>
            <thead className="bg-subtle">
              {table.getHeaderGroups().map((group) => (
                <tr key={group.id} className="border-b border-line">
                  {selectable ? (
                    <th scope="col" className="w-[36px] pl-4 pr-0">
                      <Checkbox
                        aria-label="Select all rows"
                        checked={allOnPage ? true : selectedOnPage > 0 ? 'indeterminate' : false}
                        onCheckedChange={(value) => togglePage(value === true)}
                        disabled={rows.length === 0}
                      />
                    </th>
                  ) : null}
                  {group.headers.map((header) => {
                    const column = header.column;
                    const sorted = column.getIsSorted();
                    const width = column.columnDef.size;
                    return (
                      <th
                        key={header.id}
                        scope="col"
                        colSpan={header.colSpan}
                        aria-sort={
                          sorted === 'asc'
                            ? 'ascending'
                            : sorted === 'desc'
                              ? 'descending'
                              : undefined
                        }
                        style={width === undefined ? undefined : { width }}
                        className={cn(
                          'h-10 whitespace-nowrap px-4 text-left text-xs font-semibold uppercase tracking-wide text-fg-secondary',
                          column.columnDef.meta?.headerClassName,
                        )}
                      >
                        {header.isPlaceholder ? null : column.getCanSort() ? (
                          <button
                            type="button"
                            onClick={column.getToggleSortingHandler()}
                            className="focus-ring -mx-1.5 inline-flex items-center gap-1 rounded-sm px-1.5 py-0.5 uppercase transition-colors hover:text-fg-primary"
                          >
                            {flexRender(column.columnDef.header, header.getContext())}
                            {sorted === 'asc' ? (
                              <ArrowUp aria-hidden className="size-3.5 text-accent" />
                            ) : sorted === 'desc' ? (
                              <ArrowDown aria-hidden className="size-3.5 text-accent" />
                            ) : (
                              <ChevronsUpDown aria-hidden className="size-3.5 opacity-50" />
                            )}
                          </button>
                        ) : (
                          flexRender(column.columnDef.header, header.getContext())
                        )}
                      </th>
                    );
                  })}
                  {hasRowActions ? (
                    <th scope="col" className="w-12 px-2">
                      <span className="sr-only">Actions</span>
                    </th>
                  ) : null}
                </tr>
              ))}
            </thead>
            <tbody>
              {rows.length === 0 ? (
                <tr>
                  <td colSpan={columnCount}>
                    <TableEmptyState
                      reason={emptyReason}
                      title={emptyTitle}
                      description={emptyDescription}
                      action={emptyAction}
                    />
                  </td>
                </tr>
              ) : (
                table.getRowModel().rows.map((row) => {
                  const isSelected = selected.has(row.id);
                  return (
                    <tr
                      key={row.id}
                      data-state={isSelected ? 'selected' : undefined}
                      className="h-row border-b border-line transition-colors last:border-b-0 hover:bg-subtle data-[state=selected]:bg-accent-soft/60"
                    >
                      {selectable ? (
                        <td className="w-[36px] pl-4 pr-0">
                          <Checkbox
                            aria-label="Select row"
                            checked={isSelected}
                            onCheckedChange={(value) => toggleRow(row.original, value === true)}
                          />
                        </td>
                      ) : null}
                      {row.getVisibleCells().map((cell) => (
                        <td
                          key={cell.id}
                          className={cn('px-4 py-2 text-fg', cell.column.columnDef.meta?.className)}
                        >
                          {flexRender(cell.column.columnDef.cell, cell.getContext())}
                        </td>
                      ))}
                      {hasRowActions ? (
                        <td className="w-12 px-2 text-right">
                          <RowActionsMenu row={row.original} actions={rowActions ?? []} />
                        </td>
                      ) : null}
                    </tr>
                  );
                })
              )}
            </tbody>
          </table>
        </div>
        {rows.length > 0 ? (
          <DataTablePagination
            totalRows={totalRows}
            pageIndex={pageIndex}
            pageSize={pageSize}
            onPageChange={onPageChange}
            onPageSizeChange={onPageSizeChange}
          />
        ) : null}
      </div>
    </div>
  );
}

function RowActionsMenu<T>({ row, actions }: { row: T; actions: RowAction<T>[] }) {
  return (
    // Not modal: an action that opens a dialog must not leave the page blocked behind the menu.
    <DropdownMenu modal={false}>
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="icon-sm" aria-label="Row actions" className="text-muted">
          <Ellipsis aria-hidden />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        {actions.map((action) => (
          <DropdownMenuItem
            key={action.label}
            destructive={action.destructive}
            disabled={action.disabled?.(row) ?? false}
            onSelect={() => action.onSelect(row)}
          >
            {action.icon}
            {action.label}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
