import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from 'lucide-react';
import { Button } from './button';
import { groupDigits } from './count';
import { Select } from './input';
import { cn } from './lib/cn';
import { PAGE_SIZES } from './use-table-state';

export interface PaginationInfo {
  first: number;
  last: number;
  pages: number;
}

export function paginationInfo(
  totalRows: number,
  pageIndex: number,
  pageSize: number,
): PaginationInfo {
  const pages = Math.max(1, Math.ceil(totalRows / pageSize));
  const first = totalRows === 0 ? 0 : pageIndex * pageSize + 1;
  const last = Math.min((pageIndex + 1) * pageSize, totalRows);
  return { first, last, pages };
}

export interface DataTablePaginationProps {
  totalRows: number;
  pageIndex: number;
  pageSize: number;
  onPageChange?: ((pageIndex: number) => void) | undefined;
  onPageSizeChange?: ((pageSize: number) => void) | undefined;
  className?: string;
}

export function DataTablePagination({
  totalRows,
  pageIndex,
  pageSize,
  onPageChange,
  onPageSizeChange,
  className,
}: DataTablePaginationProps) {
  const { first, last, pages } = paginationInfo(totalRows, pageIndex, pageSize);
  const onFirst = pageIndex <= 0;
  const onLast = pageIndex >= pages - 1;
  const sizes: number[] = PAGE_SIZES.includes(pageSize as (typeof PAGE_SIZES)[number])
    ? [...PAGE_SIZES]
    : [...PAGE_SIZES, pageSize].sort((a, b) => a - b);
  return (
    <div
      className={cn(
        'flex flex-wrap items-center justify-between gap-x-6 gap-y-2 border-t border-line px-4 py-2.5 text-sm text-fg-secondary',
        className,
      )}
    >
      <p className="tabular-nums">
        {totalRows === 0 ? (
          'No results'
        ) : (
          <>
            <span className="font-medium text-fg-primary">
              {groupDigits(first)}–{groupDigits(last)}
            </span>
            {' of '}
            <span className="font-medium text-fg-primary">{groupDigits(totalRows)}</span>
          </>
        )}
      </p>
      <div className="flex flex-wrap items-center gap-x-5 gap-y-2">
        <div className="flex items-center gap-2">
          <span aria-hidden>Rows</span>
          <Select
            aria-label="Rows per page"
            value={String(pageSize)}
            onChange={(event) => onPageSizeChange?.(Number(event.target.value))}
            className="w-[4.75rem]"
          >
            {sizes.map((size) => (
              <option key={size} value={size}>
                {size}
              </option>
            ))}
          </Select>
        </div>
        <div className="flex items-center gap-1">
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label="First page"
            disabled={onFirst}
            onClick={() => onPageChange?.(0)}
          >
            <ChevronsLeft aria-hidden />
          </Button>
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label="Previous page"
            disabled={onFirst}
            onClick={() => onPageChange?.(pageIndex - 1)}
          >
            <ChevronLeft aria-hidden />
          </Button>
          <span className="min-w-14 px-1 text-center tabular-nums">
            <span className="font-medium text-fg-primary">{pageIndex + 1}</span> / {pages}
          </span>
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label="Next page"
            disabled={onLast}
            onClick={() => onPageChange?.(pageIndex + 1)}
          >
            <ChevronRight aria-hidden />
          </Button>
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label="Last page"
            disabled={onLast}
            onClick={() => onPageChange?.(pages - 1)}
          >
            <ChevronsRight aria-hidden />
          </Button>
        </div>
      </div>
    </div>
  );
}
