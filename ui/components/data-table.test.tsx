import type { ColumnDef } from '@tanstack/react-table';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { DataTable, type DataTableProps } from './data-table';

interface Customer {
  id: string;
  name: string;
  city: string;
}

const everyone: Customer[] = Array.from({ length: 45 }, (_, i) => ({
  id: `c${i + 1}`,
  name: `Customer ${i + 1}`,
  city: i % 2 ? 'Nairobi' : 'Mombasa',
}));

const columns: ColumnDef<Customer>[] = [
  { accessorKey: 'name', header: 'Name', enableSorting: true },
  { accessorKey: 'city', header: 'City', size: 140 },
];

function renderTable(props: Partial<DataTableProps<Customer>> = {}) {
  const pageIndex = props.pageIndex ?? 0;
  const pageSize = props.pageSize ?? 20;
  const handlers = {
    onPageChange: vi.fn(),
    onPageSizeChange: vi.fn(),
    onSortingChange: vi.fn(),
    onRetry: vi.fn(),
  };
  render(
    <DataTable
      caption="Customers"
      columns={columns}
      rows={everyone.slice(pageIndex * pageSize, (pageIndex + 1) * pageSize)}
      totalRows={everyone.length}
      pageIndex={pageIndex}
      pageSize={pageSize}
      {...handlers}
      {...props}
    />,
  );
  return handlers;
}

beforeAll(() => {
  // Radix measures floating layers; jsdom has no layout to measure.
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
});
afterAll(() => vi.unstubAllGlobals());

describe('data table', () => {
  it('numbers the last of three pages and stops there', async () => {
    const user = userEvent.setup();
    const handlers = renderTable({ pageIndex: 2 });
    const table = screen.getByRole('table', { name: 'Customers' });
    expect(table).toHaveAttribute('aria-rowcount', '45');
    expect(within(table).getAllByRole('row')).toHaveLength(1 + 5);
    expect(screen.getByText('41–45')).toBeInTheDocument();
    expect(screen.getByText('41–45').parentElement).toHaveTextContent('41–45 of 45');
    expect(screen.getByText('3').parentElement).toHaveTextContent('3 / 3');
    expect(screen.getByRole('button', { name: 'Next page' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Last page' })).toBeDisabled();

    await user.click(screen.getByRole('button', { name: 'Previous page' }));
    await user.click(screen.getByRole('button', { name: 'First page' }));
    expect(handlers.onPageChange.mock.calls).toEqual([[1], [0]]);
    await user.selectOptions(screen.getByRole('combobox', { name: 'Rows per page' }), '50');
    expect(handlers.onPageSizeChange).toHaveBeenCalledWith(50);
  });

  it('disables the way back on the first page and counts thousands', async () => {
    const user = userEvent.setup();
    const handlers = renderTable({ totalRows: 12_345 });
    expect(screen.getByText('1–20').parentElement).toHaveTextContent('1–20 of 12,345');
    expect(screen.getByText('1').parentElement).toHaveTextContent('1 / 618');
    expect(screen.getByRole('button', { name: 'First page' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Previous page' })).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Last page' }));
    expect(handlers.onPageChange).toHaveBeenCalledWith(617);
  });

  it('shows a busy skeleton while loading', () => {
    renderTable({ isLoading: true });
    const skeleton = screen.getByRole('status', { name: 'Loading table data' });
    expect(skeleton).toHaveAttribute('aria-busy', 'true');
    expect(screen.queryByRole('table')).not.toBeInTheDocument();
  });

  it('shows a failed load with its message and a retry', async () => {
    const handlers = renderTable({ error: new Error('The service is unreachable.') });
    const alert = screen.getByRole('alert');
    expect(alert).toHaveTextContent('Failed to load data');
    expect(alert).toHaveTextContent('The service is unreachable.');
    await userEvent.click(within(alert).getByRole('button', { name: 'Try again' }));
    expect(handlers.onRetry).toHaveBeenCalledOnce();
  });

  it('falls back to the general message and hides the retry without a callback', () => {
    renderTable({ error: { message: '' }, onRetry: undefined });
    expect(screen.getByRole('alert')).toHaveTextContent(
      'An error occurred while loading this table. Please try again.',
    );
    expect(screen.queryByRole('button', { name: 'Try again' })).not.toBeInTheDocument();
  });

  it.each([
    [undefined, 'No records yet', 'Create your first record to get started.'],
    [
      'no_filter_match',
      'No matches',
      'No records match the active filters. Clear your filters to see all records.',
    ],
    [
      'no_search_match',
      'No search results',
      'No records matched your search. Try a different search term.',
    ],
    ['permission_denied', 'Access restricted', "You don't have permission to view these records."],
  ] as const)('explains an empty table (%s)', (reason, title, description) => {
    renderTable({ rows: [], totalRows: 0, emptyReason: reason });
    expect(screen.getByRole('heading', { name: title })).toBeInTheDocument();
    expect(screen.getByText(description)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Next page' })).not.toBeInTheDocument();
  });

  it('lets the screen replace the empty texts', () => {
    renderTable({ rows: [], totalRows: 0, emptyTitle: 'No customers yet' });
    expect(screen.getByRole('heading', { name: 'No customers yet' })).toBeInTheDocument();
    expect(screen.getByText('Create your first record to get started.')).toBeInTheDocument();
  });

  it('reports a sort on a sortable column and marks the sorted one', async () => {
    const handlers = renderTable({ sorting: [{ id: 'name', desc: false }] });
    expect(screen.getByRole('columnheader', { name: /Name/ })).toHaveAttribute(
      'aria-sort',
      'ascending',
    );
    expect(within(screen.getByRole('columnheader', { name: 'City' })).queryByRole('button')).toBe(
      null,
    );
    await userEvent.click(screen.getByRole('button', { name: /Name/ }));
    expect(handlers.onSortingChange).toHaveBeenCalledWith([{ id: 'name', desc: true }]);
  });

  it('selects rows by id across pages and hands them to a bulk action', async () => {
    const user = userEvent.setup();
    const onArchive = vi.fn();
    const bulk = {
      bulkActions: [{ label: 'Archive', destructive: true, onAction: onArchive }],
    };
    const { rerender } = render(
      <DataTable
        caption="Customers"
        columns={columns}
        rows={everyone.slice(0, 20)}
        totalRows={45}
        pageIndex={0}
        pageSize={20}
        {...bulk}
      />,
    );
    const selectAll = screen.getByRole('checkbox', { name: 'Select all rows' });
    const [first, second] = screen.getAllByRole('checkbox', { name: 'Select row' });
    await user.click(first!);
    expect(screen.getByRole('toolbar', { name: '1 row selected' })).toHaveTextContent('1 selected');
    expect(selectAll).toHaveAttribute('data-state', 'indeterminate');
    await user.click(second!);
    expect(screen.getByRole('toolbar', { name: '2 rows selected' })).toBeInTheDocument();

    // Another page keeps the selection; "select all" there covers that page only.
    rerender(
      <DataTable
        caption="Customers"
        columns={columns}
        rows={everyone.slice(20, 40)}
        totalRows={45}
        pageIndex={1}
        pageSize={20}
        {...bulk}
      />,
    );
    expect(screen.getByRole('checkbox', { name: 'Select all rows' })).toHaveAttribute(
      'data-state',
      'unchecked',
    );
    await user.click(screen.getByRole('checkbox', { name: 'Select all rows' }));
    expect(screen.getByRole('toolbar', { name: '22 rows selected' })).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Archive' }));
    const archived = (onArchive.mock.calls[0]?.[0] as Customer[]).map((c) => c.id);
    expect(archived).toHaveLength(22);
    expect(archived).toEqual(expect.arrayContaining(['c1', 'c2', 'c21', 'c40']));

    await user.click(screen.getByRole('button', { name: 'Clear selection' }));
    expect(screen.queryByRole('toolbar')).not.toBeInTheDocument();
  });

  it('runs a row action with its row from the row menu', async () => {
    const user = userEvent.setup();
    const onView = vi.fn();
    const onArchive = vi.fn();
    renderTable({
      rows: everyone.slice(0, 2),
      totalRows: 2,
      rowActions: [
        { label: 'View profile', onSelect: onView },
        {
          label: 'Archive',
          destructive: true,
          onSelect: onArchive,
          disabled: (row) => row.id === 'c2',
        },
      ],
    });
    expect(screen.getByRole('columnheader', { name: 'Actions' })).toBeInTheDocument();
    const [, secondRowMenu] = screen.getAllByRole('button', { name: 'Row actions' });
    await user.click(secondRowMenu!);
    const menu = screen.getByRole('menu');
    expect(within(menu).getByRole('menuitem', { name: 'Archive' })).toHaveAttribute(
      'data-disabled',
    );
    await user.click(within(menu).getByRole('menuitem', { name: 'View profile' }));
    expect(onView).toHaveBeenCalledWith(everyone[1]);
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();

    // A press outside closes the menu without running anything.
    await user.click(secondRowMenu!);
    expect(screen.getByRole('menu')).toBeInTheDocument();
    await user.click(document.body);
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(onArchive).not.toHaveBeenCalled();
  });
});
