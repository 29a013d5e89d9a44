// The order list at /app/orders. Search, filters and page live in the address, so back and
// forward (and a copied link) bring the same view back; the store loads whatever it says, once
// per change of the address.
import { Plus, Truck } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { countText } from '@/components/count';
import { choiceFilter, useAddressFilters } from '@/components/address-filters';
import { Button } from '@/components/button';
import { DataTable, type BulkAction, type RowAction } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { AccessRestrictedState } from '@/components/states';
import { useTableState } from '@/components/use-table-state';
import { usePermissions } from '@/core/use-permissions';
import { orderColumns } from '@/features/orders/columns';
import { DATE_RANGES, ORDER_STATUSES, PAYMENT_STATUSES } from '@/features/orders/mappers';
import { OrderForm } from '@/features/orders/order-form';
import { useOrdersStore } from '@/features/orders/slice';
import type { Order } from '@/features/orders/types';
import { agentName } from '@/features/team/public';

const values = (choices: readonly { value: string }[]) => choices.map((choice) => choice.value);

/** Address parameters of this list beside the table's own `q` and `page`. */
const FILTERS = {
  status: choiceFilter(values(ORDER_STATUSES)),
  payment: choiceFilter(values(PAYMENT_STATUSES)),
  date: choiceFilter(values(DATE_RANGES)),
};

export default function OrderListScreen() {
  const { can } = usePermissions();
  if (!can('orders.view')) {
    return (
      <PageLayout variant="table" label="Orders">
        <AccessRestrictedState permissionKey="orders.view" />
      </PageLayout>
    );
  }
  return <OrderList />;
}

function OrderList() {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const location = useLocation();
  const table = useTableState();
  const address = useAddressFilters(FILTERS);
  const { status, payment, date } = address.values;

  const rows = useOrdersStore((state) => state.visibleOrders);
  const total = useOrdersStore((state) => state.orderTotal);
  const loadState = useOrdersStore((state) => state.orderState);
  const filters = useOrdersStore((state) => state.orderFilters);
  const members = useOrdersStore((state) => state.members);
  const applyOrderFilters = useOrdersStore((state) => state.applyOrderFilters);
  const loadOrders = useOrdersStore((state) => state.loadOrders);
  const createOrder = useOrdersStore((state) => state.createOrder);
  const changeFulfillmentStatus = useOrdersStore((state) => state.changeFulfillmentStatus);
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    void applyOrderFilters({
      search: table.search.trim(),
      status: status || 'all',
      paymentStatus: payment || 'all',
      date: date || 'all',
      page: table.pageIndex + 1,
    });
  }, [applyOrderFilters, table.search, status, payment, date, table.pageIndex]);

  const openOrder = useCallback(
    (order: Order) =>
      navigate(`/app/orders/${encodeURIComponent(order.id)}`, {
        state: { listSearch: location.search },
      }),
    [navigate, location.search],
  );

  const columns = useMemo(
    () =>
      orderColumns({
        agentName: (membershipId) => agentName(members, membershipId, ''),
        openOrder,
      }),
    [members, openOrder],
  );

  const rowActions: RowAction<Order>[] = [{ label: 'View order', onSelect: openOrder }];
  const bulkActions: BulkAction<Order>[] = can('orders.update_fulfillment')
    ? [
        {
          label: 'Mark as shipped',
          icon: <Truck aria-hidden />,
          onAction: (selected) => {
            // Only orders ready to go; the others stay as they are.
            for (const order of selected) {
              if (order.fulfillmentStatus === 'ready') {
                void changeFulfillmentStatus(order.id, 'shipped');
              }
            }
          },
        },
      ]
    : [];

  const searching = table.search.trim() !== '';
  const filtering = Boolean(status || payment || date);
  // One change of the address, so one reload.
  const clearFilters = () => address.clear(['q']);

  const canCreate = can('orders.create');
  const createButton = canCreate ? (
    <Button variant="primary" onClick={() => setCreating(true)}>
      <Plus aria-hidden />
      Create order
    </Button>
  ) : null;

  const loading = loadState === 'loading' || loadState === 'idle';
  // The skeleton is for the first load only; later loads keep the last answer on screen.
  const [settled, setSettled] = useState(loadState === 'success' || loadState === 'error');
  useEffect(() => {
    if (loadState === 'success' || loadState === 'error') setSettled(true);
  }, [loadState]);

  const emptyState = searching
    ? ({
        emptyReason: 'no_search_match',
        emptyTitle: 'No search results',
        emptyDescription: 'No orders matched your search. Try a different term.',
        emptyAction: <ClearFiltersButton onClick={clearFilters} />,
      } as const)
    : filtering
      ? ({
          emptyReason: 'no_filter_match',
          emptyTitle: 'No matches',
          emptyDescription: 'No orders match the active filters. Clear filters to see all.',
          emptyAction: <ClearFiltersButton onClick={clearFilters} />,
        } as const)
      : ({
          emptyReason: 'no_records',
          emptyTitle: 'No orders yet',
          emptyDescription: 'Create an order after adding your first customer.',
          emptyAction: createButton,
        } as const);

  return (
    <PageLayout variant="table" label="Orders">
      <PageHeader
        title="Orders"
        description="Manage customer orders, track status, payment, and fulfillment."
        actions={createButton}
      />
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search orders"
          placeholder="Search by order number or customer…"
          className="sm:w-80"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={status}
            options={ORDER_STATUSES}
            onChange={(value) => address.set('status', value)}
          />
          <FilterSelect
            label="Payment"
            value={payment}
            options={PAYMENT_STATUSES}
            onChange={(value) => address.set('payment', value)}
          />
          <FilterSelect
            label="Date"
            value={date}
            options={DATE_RANGES}
            onChange={(value) => address.set('date', value)}
          />
          {searching || filtering ? (
            <ClearFiltersButton onClick={clearFilters} className="self-end" />
          ) : null}
        </FilterBar>
        <ToolbarCount loading={loading} text={countText(total, 'order', 'orders')} />
      </PageToolbar>
      <PageContent>
        <DataTable
          caption="Orders table"
          rows={rows}
          columns={columns}
          totalRows={total}
          pageIndex={filters.page - 1}
          pageSize={filters.pageSize}
          isLoading={!settled}
          error={loadState === 'error' ? 'Failed to load orders' : null}
          onRetry={() => void loadOrders()}
          onPageChange={table.setPage}
          rowActions={rowActions}
          bulkActions={bulkActions}
          {...emptyState}
        />
      </PageContent>
      {creating ? (
        <OrderForm
          onClose={() => setCreating(false)}
          onSave={createOrder}
          onSaved={(order) => {
            setCreating(false);
            openOrder(order);
          }}
        />
      ) : null}
    </PageLayout>
  );
}
