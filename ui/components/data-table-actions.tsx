// What the data table lets the user do to rows: one row from its menu, the ticked rows together.
import { Ellipsis } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { Button } from './button';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from './dropdown-menu';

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

/**
 * The rows ticked for a bulk action, held by id with the row itself, so a selection outlives
 * paging: rows ticked on another page still go to the action.
 */
export function useRowSelection<T>(rows: T[], rowIdKey: keyof T & string) {
  const [selected, setSelected] = useState<ReadonlyMap<string, T>>(() => new Map());
  const idOf = (row: T) => String(row[rowIdKey]);

  const pageIds = useMemo(() => rows.map((row) => String(row[rowIdKey])), [rows, rowIdKey]);
  const selectedOnPage = pageIds.filter((id) => selected.has(id)).length;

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

  return {
    selected,
    selectedOnPage,
    allOnPage: pageIds.length > 0 && selectedOnPage === pageIds.length,
    toggleRow,
    togglePage,
    clear: () => setSelected(new Map()),
  };
}

export function BulkActionBar<T>({
  selected,
  actions,
  onClear,
}: {
  selected: ReadonlyMap<string, T>;
  actions: BulkAction<T>[];
  onClear: () => void;
}) {
  const selectedCount = selected.size;
  return (
    <div
      role="toolbar"
      aria-label={`${selectedCount} ${selectedCount === 1 ? 'row' : 'rows'} selected`}
      className="flex flex-wrap items-center gap-2 rounded-lg border border-accent/30 bg-accent-soft px-3 py-2 text-sm animate-fade-in"
    >
      <span className="mr-1 font-medium text-fg-primary tabular-nums">
        {selectedCount} selected
      </span>
      {actions.map((action) => (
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
      <Button size="sm" variant="ghost" className="ml-auto" onClick={onClear}>
        Clear selection
      </Button>
    </div>
  );
}

export function RowActionsMenu<T>({ row, actions }: { row: T; actions: RowAction<T>[] }) {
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
