import { Archive, Download, Eye, Trash2 } from 'lucide-react';
import { useMemo, useState } from 'react';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { DataTable } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { PageSection, PageToolbar } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { useTableState } from '@/components/use-table-state';
import { demoColumns } from '../demo-columns';
import { demoCustomers, type DemoCustomer } from '../demo-data';

const statusOptions = [
  { value: 'active', label: 'Active' },
  { value: 'pending', label: 'Pending' },
  { value: 'paused', label: 'Paused' },
  { value: 'archived', label: 'Archived' },
];
const cityOptions = ['Nairobi', 'Mombasa', 'Kisumu', 'Nakuru', 'Eldoret'].map((city) => ({
  value: city,
  label: city,
}));

function CustomersTable() {
  const table = useTableState({ defaultSort: { id: 'name', desc: false } });
  const [pendingArchive, setPendingArchive] = useState<DemoCustomer[] | null>(null);
  const [busy, setBusy] = useState(false);
  const status = table.filters.status ?? '';
  const city = table.filters.city ?? '';

  const matching = useMemo(() => {
    const search = table.search.toLowerCase();
    const found = demoCustomers.filter(
      (customer) =>
        (!search ||
          customer.name.toLowerCase().includes(search) ||
          customer.phone.includes(search)) &&
        (!status || customer.status === status) &&
        (!city || customer.city === city),
    );
    const sort = table.sorting[0];
    if (!sort) return found;
    const key = sort.id as keyof DemoCustomer;
    return [...found].sort((a, b) => {
      const order = a[key] < b[key] ? -1 : a[key] > b[key] ? 1 : 0;
      return sort.desc ? -order : order;
    });
  }, [table.search, table.sorting, status, city]);

  const rows = matching.slice(
    table.pageIndex * table.pageSize,
    (table.pageIndex + 1) * table.pageSize,
  );
  const filtered = Boolean(status || city);

  return (
    <>
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search customers"
          placeholder="Search name or phone…"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={status}
            options={statusOptions}
            onChange={(value) => table.setFilter('status', value)}
          />
          <FilterSelect
            label="City"
            value={city}
            options={cityOptions}
            onChange={(value) => table.setFilter('city', value)}
          />
        </FilterBar>
        {filtered || table.search ? <ClearFiltersButton onClick={table.clearFilters} /> : null}
      </PageToolbar>
      <DataTable
        caption="Customers"
        rows={rows}
        columns={demoColumns}
        totalRows={matching.length}
        pageIndex={table.pageIndex}
        pageSize={table.pageSize}
        sorting={table.sorting}
        onPageChange={table.setPage}
        onPageSizeChange={table.setPageSize}
        onSortingChange={table.setSorting}
        emptyReason={table.search ? 'no_search_match' : filtered ? 'no_filter_match' : 'no_records'}
        emptyAction={filtered ? <ClearFiltersButton onClick={table.clearFilters} /> : undefined}
        rowActions={[
          { label: 'View profile', icon: <Eye aria-hidden />, onSelect: () => undefined },
          {
            label: 'Archive',
            icon: <Archive aria-hidden />,
            destructive: true,
            disabled: (customer) => customer.status === 'archived',
            onSelect: (customer) => setPendingArchive([customer]),
          },
        ]}
        bulkActions={[
          { label: 'Export', icon: <Download aria-hidden />, onAction: () => undefined },
          {
            label: 'Archive',
            icon: <Trash2 aria-hidden />,
            destructive: true,
            onAction: (selected) => setPendingArchive(selected),
          },
        ]}
      />
      <ConfirmDialog
        open={pendingArchive !== null}
        title={
          pendingArchive?.length === 1
            ? `Archive ${pendingArchive[0]?.name ?? 'customer'}?`
            : `Archive ${pendingArchive?.length ?? 0} customers?`
        }
        description="Archived customers leave the inbox and every list. You can restore them later from the customer record."
        confirmLabel="Archive"
        destructive
        busy={busy}
        onCancel={() => setPendingArchive(null)}
        onConfirm={() => {
          setBusy(true);
          window.setTimeout(() => {
            setBusy(false);
            setPendingArchive(null);
          }, 900);
        }}
      />
    </>
  );
}

export function DataTableSection() {
  return (
    <PageSection
      title="Data table"
      subheading="Search, filters, sorting, selection, row actions and pagination in the address."
    >
      <CustomersTable />
    </PageSection>
  );
}
