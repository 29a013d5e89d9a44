import {
  flexRender,
  getCoreRowModel,
  useReactTable,
  type ColumnDef,
  type RowData,
  type SortingState,
  type Updater,
} from '@tanstack/react-table';
import { ArrowDown, ArrowUp, ChevronsUpDown } from 'lucide-react';
import type { ReactNode } from 'react';
import { Checkbox } from './checkbox';
import {
  BulkActionBar,
  RowActionsMenu,
  useRowSelection,
  type BulkAction,
  type RowAction,
} from './data-table-actions';
import { DataTablePagination } from './data-table-pagination';
import {
  TableEmptyRow,
  TableError,
  TableSkeleton,
  type TableEmptyReason,
} from './data-table-states';
import { cn } from './lib/cn';
import type { Sorting } from './use-table-state';

// The table's whole surface stays importable from here; states and actions live beside it.
export type { BulkAction, RowAction } from './data-table-actions';
export {
  TableEmptyState,
  type TableEmptyReason,
  type TableEmptyStateProps,
} from './data-table-states';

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
  const { selected, selectedOnPage, allOnPage, toggleRow, togglePage, clear } = useRowSelection(
    rows,
    rowIdKey,
  );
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

  if (isLoading) {
    return <TableSkeleton columns={columns.length + (selectable ? 1 : 0)} />;
  }
  if (error) {
    return <TableError error={error} onRetry={onRetry} />;
  }

  const columnCount = columns.length + (selectable ? 1 : 0) + (hasRowActions ? 1 : 0);

  return (
    <div className={cn('flex min-w-0 flex-col gap-2', className)}>
      {selectable && selected.size > 0 ? (
        <BulkActionBar selected={selected} actions={bulkActions ?? []} onClear={clear} />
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
                <TableEmptyRow
                  columnCount={columnCount}
                  reason={emptyReason}
                  title={emptyTitle}
                  description={emptyDescription}
                  action={emptyAction}
                />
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
