// The customer list at /app/customers. Search, filters, sort and page live in the address, so
// back and forward (and a copied link) bring the same view back; the store loads whatever the
// address says.
import { Archive, ArchiveRestore, Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useLocation, useNavigate, useSearchParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { DataTable, type BulkAction, type RowAction } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import {
  choiceFilter,
  flagFilter,
  textFilter,
  useAddressFilters,
} from '@/components/address-filters';
import { SearchField } from '@/components/search-field';
import { useTableState, type Sorting } from '@/components/use-table-state';
import { useCustomersStore } from '@/features/customers/slice';
import { usePermissions } from '@/core/use-permissions';
import { agentName, useAgentDirectory } from '@/features/team/public';
import { customerColumns, SORTABLE_COLUMNS } from '@/features/customers/columns';
import { CustomerForm } from '@/features/customers/customer-form';
import { listName } from '@/features/customers/mappers';
import type { Customer, CustomerFilters } from '@/features/customers/types';

const STATUS_OPTIONS = [
  { value: 'active', label: 'Active' },
  { value: 'lead', label: 'Lead' },
  { value: 'vip', label: 'VIP' },
  { value: 'inactive', label: 'Inactive' },
  { value: 'archived', label: 'Archived' },
];

/** Address parameters of this list beside the table's own `q`, `page`, `size` and `sort`. */
const FILTERS = {
  status: choiceFilter(STATUS_OPTIONS.map((option) => option.value)),
  tag: textFilter(),
  agent: textFilter(),
  archived: flagFilter(),
};

const DEFAULT_SORT = { id: 'lastInteraction', desc: true };
export const CUSTOMER_PAGE_SIZE = 8;

function sortName(sorting: Sorting): string {
  const first = sorting[0];
  if (!first || !Object.hasOwn(SORTABLE_COLUMNS, first.id)) return 'last-interaction';
  const column = SORTABLE_COLUMNS[first.id as keyof typeof SORTABLE_COLUMNS];
  return first.desc ? column.desc : column.asc;
}

type Confirmation = { kind: 'archive' | 'restore'; customers: Customer[] };

export default function CustomerListScreen() {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const location = useLocation();
  const [params, setParams] = useSearchParams();
  const table = useTableState({ defaultSort: DEFAULT_SORT });

  const rows = useCustomersStore((state) => state.visibleCustomers);
  const total = useCustomersStore((state) => state.customerTotal);
  const loadState = useCustomersStore((state) => state.customerState);
  const filters = useCustomersStore((state) => state.customerFilters);
  const tags = useCustomersStore((state) => state.tags);
  const applyCustomerFilters = useCustomersStore((state) => state.applyCustomerFilters);
  const loadCustomers = useCustomersStore((state) => state.loadCustomers);
  const loadTags = useCustomersStore((state) => state.loadTags);
  const createCustomer = useCustomersStore((state) => state.createCustomer);
  const updateCustomer = useCustomersStore((state) => state.updateCustomer);
  const archiveCustomers = useCustomersStore((state) => state.archiveCustomers);
  const restoreCustomers = useCustomersStore((state) => state.restoreCustomers);
  const members = useCustomersStore((state) => state.members);
  const agents = useAgentDirectory();

  // The address, read once per change into the store's filter record.
  const address = useAddressFilters(FILTERS);
  const {
    status: knownStatus,
    tag: tagId,
    agent: agentId,
    archived: includeArchived,
  } = address.values;
  const pageSize = params.has('size') ? table.pageSize : CUSTOMER_PAGE_SIZE;
  const sort = sortName(table.sorting);

  useEffect(() => {
    const fromAddress: CustomerFilters = {
      search: table.search,
      status: knownStatus || 'all',
      tagId: tagId || 'all',
      assignedAgentId: agentId || 'all',
      includeArchived,
      sort,
      page: table.pageIndex + 1,
      pageSize,
    };
    void applyCustomerFilters(fromAddress);
  }, [
    applyCustomerFilters,
    table.search,
    knownStatus,
    tagId,
    agentId,
    includeArchived,
    sort,
    table.pageIndex,
    pageSize,
  ]);

  useEffect(() => {
    // Once per visit: a workspace without tags or members should not ask on every render.
    const { members: held, loadMembers } = useCustomersStore.getState();
    if (tags.length === 0) void loadTags();
    if (held.length === 0) void loadMembers();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  /** One history entry for a change of several parameters; the page goes back to the first. */
  const editAddress = useCallback(
    (edit: (next: URLSearchParams) => void) =>
      setParams((current) => {
        const next = new URLSearchParams(current);
        edit(next);
        next.delete('page');
        return next;
      }),
    [setParams],
  );

  const [formFor, setFormFor] = useState<{ customer: Customer | null } | null>(null);
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const [busy, setBusy] = useState(false);

  const openCustomer = useCallback(
    (customer: Customer) =>
      navigate(`/app/customers/${encodeURIComponent(customer.id)}`, {
        state: { listSearch: location.search },
      }),
    [navigate, location.search],
  );

  const tagsById = useMemo(() => new Map(tags.map((tag) => [tag.id, tag])), [tags]);
  const columns = useMemo(
    () =>
      customerColumns({
        tagsById,
        agentName: (membershipId) => agentName(members, membershipId, 'Unassigned'),
        openCustomer,
      }),
    [tagsById, members, openCustomer],
  );

  const rowActions: RowAction<Customer>[] = [{ label: 'Open profile', onSelect: openCustomer }];
  if (can('customers.edit')) {
    rowActions.push({ label: 'Edit', onSelect: (customer) => setFormFor({ customer }) });
  }
  if (can('customers.archive')) {
    rowActions.push(
      {
        label: 'Archive',
        destructive: true,
        disabled: (customer) => customer.status === 'archived',
        onSelect: (customer) => setConfirmation({ kind: 'archive', customers: [customer] }),
      },
      {
        label: 'Restore',
        disabled: (customer) => customer.status !== 'archived',
        onSelect: (customer) => setConfirmation({ kind: 'restore', customers: [customer] }),
      },
    );
  }
  const bulkActions: BulkAction<Customer>[] = can('customers.archive')
    ? [
        {
          label: 'Archive',
          icon: <Archive aria-hidden />,
          destructive: true,
          onAction: (selected) => {
            const active = selected.filter((customer) => customer.status !== 'archived');
            if (active.length > 0) setConfirmation({ kind: 'archive', customers: active });
          },
        },
        {
          label: 'Restore',
          icon: <ArchiveRestore aria-hidden />,
          onAction: (selected) => {
            const archived = selected.filter((customer) => customer.status === 'archived');
            if (archived.length > 0) setConfirmation({ kind: 'restore', customers: archived });
          },
        },
      ]
    : [];

  const confirm = async () => {
    if (!confirmation) return;
    setBusy(true);
    const ids = confirmation.customers.map((customer) => customer.id);
    try {
      if (confirmation.kind === 'archive') await archiveCustomers(ids);
      else await restoreCustomers(ids);
    } finally {
      setBusy(false);
      setConfirmation(null);
    }
  };

  const searching = table.search !== '';
  const filtering = Boolean(knownStatus || tagId || agentId);
  const clearFilters = () => address.clear(['q']);

  const canCreate = can('customers.create');
  const createButton = canCreate ? (
    <Button variant="primary" onClick={() => setFormFor({ customer: null })}>
      <Plus aria-hidden />
      Create customer
    </Button>
  ) : null;

  const loading = loadState === 'loading' || loadState === 'idle';
  // The skeleton is for the first load only; later loads keep the last answer (rows or the
  // empty state) on screen, so the list does not flicker on every keystroke.
  const [settled, setSettled] = useState(loadState === 'success' || loadState === 'error');
  useEffect(() => {
    if (loadState === 'success' || loadState === 'error') setSettled(true);
  }, [loadState]);
  const emptyState = !can('customers.view')
    ? ({
        emptyReason: 'permission_denied',
        emptyTitle: 'Access restricted',
        emptyDescription: "You don't have permission to view customers.",
      } as const)
    : searching
      ? ({
          emptyReason: 'no_search_match',
          emptyTitle: 'No search results',
          emptyDescription: 'No customers matched your search. Try a different term.',
          emptyAction: <ClearFiltersButton onClick={clearFilters} />,
        } as const)
      : filtering
        ? ({
            emptyReason: 'no_filter_match',
            emptyTitle: 'No matches',
            emptyDescription: 'No customers match the active filters. Clear filters to see all.',
            emptyAction: <ClearFiltersButton onClick={clearFilters} />,
          } as const)
        : ({
            emptyReason: 'no_records',
            emptyTitle: 'No customers yet',
            emptyDescription: 'Create your first customer to get started.',
            emptyAction: createButton,
          } as const);

  const confirmName =
    confirmation?.customers.length === 1 && confirmation.customers[0]
      ? listName(confirmation.customers[0])
      : `${confirmation?.customers.length ?? 0} customers`;

  return (
    <PageLayout variant="table" label="Customers">
      <PageHeader
        title="Customers"
        description="Manage customer profiles, tags, notes, and assignments."
        actions={createButton}
      />
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search customers"
          placeholder="Search by name, phone, or email…"
          className="sm:w-80"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={knownStatus}
            options={STATUS_OPTIONS}
            onChange={(value) => address.set('status', value)}
          />
          <FilterSelect
            label="Tag"
            value={tagId}
            options={tags.map((tag) => ({ value: tag.id, label: tag.label }))}
            onChange={(value) => address.set('tag', value)}
          />
          <FilterSelect
            label="Agent"
            value={agentId}
            options={agents}
            onChange={(value) => address.set('agent', value)}
          />
          <label className="flex h-control cursor-pointer items-center gap-2 self-end text-sm text-fg">
            <input
              type="checkbox"
              className="size-4 accent-[var(--color-accent)]"
              checked={includeArchived}
              onChange={(event) => address.set('archived', event.target.checked)}
            />
            Include archived
          </label>
          {searching || filtering ? (
            <ClearFiltersButton onClick={clearFilters} className="self-end" />
          ) : null}
        </FilterBar>
        <ToolbarCount
          loading={loading}
          text={`${total} ${total === 1 ? 'customer' : 'customers'}`}
        />
      </PageToolbar>
      <PageContent>
        {loadState === 'error' && rows.length > 0 ? (
          <InlineErrorBanner message="Failed to load customers." />
        ) : null}
        <DataTable
          caption="Customers"
          rows={rows}
          columns={columns}
          totalRows={total}
          pageIndex={filters.page - 1}
          pageSize={filters.pageSize}
          sorting={table.sorting}
          isLoading={!settled}
          error={loadState === 'error' && rows.length === 0 ? 'Failed to load customers.' : null}
          onRetry={() => void loadCustomers()}
          onPageChange={table.setPage}
          onPageSizeChange={table.setPageSize}
          onSortingChange={(sorting) =>
            editAddress((next) => {
              const first = sorting[0];
              if (first) next.set('sort', `${first.desc ? '-' : ''}${first.id}`);
              else next.delete('sort');
            })
          }
          rowActions={rowActions}
          bulkActions={bulkActions}
          {...emptyState}
        />
      </PageContent>

      <CustomerForm
        open={formFor !== null}
        customer={formFor?.customer}
        tags={tags}
        agents={agents}
        canAssign={can('customers.assign')}
        onClose={() => setFormFor(null)}
        onSave={async (values) => {
          const editing = formFor?.customer;
          if (editing) {
            await updateCustomer(editing.id, values);
            setFormFor(null);
          } else {
            const created = await createCustomer(values);
            setFormFor(null);
            navigate(`/app/customers/${encodeURIComponent(created.id)}`, {
              state: { listSearch: location.search },
            });
          }
        }}
      />

      <ConfirmDialog
        open={confirmation !== null}
        busy={busy}
        title={`${confirmation?.kind === 'restore' ? 'Restore' : 'Archive'} ${confirmName}?`}
        description={
          confirmation?.kind === 'restore'
            ? 'Restoring this customer will make them visible in active lists again.'
            : 'Archived customers will not appear in active lists. You can restore them at any time.'
        }
        confirmLabel={confirmation?.kind === 'restore' ? 'Restore' : 'Archive'}
        destructive={confirmation?.kind !== 'restore'}
        onConfirm={() => void confirm()}
        onCancel={() => setConfirmation(null)}
      />
    </PageLayout>
  );
}
