// The ticket list at /app/tickets. Search, filters and page live in the address, so back and
// forward (and a copied link) bring the same view back; the store loads whatever it says.
import { Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { choiceFilter, textFilter, useAddressFilters } from '@/components/address-filters';
import { Button } from '@/components/button';
import { DataTable, type RowAction } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { AccessRestrictedState } from '@/components/states';
import { useTableState } from '@/components/use-table-state';
import { usePermissions } from '@/core/use-permissions';
import { agentName } from '@/features/team/public';
import { ticketColumns } from '@/features/tickets/columns';
import {
  customerLabel,
  TICKET_CATEGORIES,
  TICKET_PRIORITIES,
  TICKET_STATUSES,
} from '@/features/tickets/mappers';
import { NewTicketForm } from '@/features/tickets/new-ticket-form';
import { useTicketsStore } from '@/features/tickets/slice';
import type { Ticket } from '@/features/tickets/types';

const values = (choices: readonly { value: string }[]) => choices.map((choice) => choice.value);

/** Address parameters of this list beside the table's own `q`, `page` and `size`. */
const FILTERS = {
  status: choiceFilter(values(TICKET_STATUSES)),
  priority: choiceFilter(values(TICKET_PRIORITIES)),
  category: choiceFilter(values(TICKET_CATEGORIES)),
  agent: textFilter(),
  customer: textFilter(),
};

export default function TicketListScreen() {
  const { can } = usePermissions();
  if (!can('tickets.view')) {
    return (
      <PageLayout variant="table" label="Tickets">
        <AccessRestrictedState permissionKey="tickets.view" />
      </PageLayout>
    );
  }
  return <TicketList />;
}

function TicketList() {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const location = useLocation();
  const table = useTableState();
  const address = useAddressFilters(FILTERS);
  const { status, priority, category, agent, customer } = address.values;

  const rows = useTicketsStore((state) => state.visibleTickets);
  const total = useTicketsStore((state) => state.ticketTotal);
  const loadState = useTicketsStore((state) => state.ticketState);
  const filters = useTicketsStore((state) => state.ticketFilters);
  const members = useTicketsStore((state) => state.members);
  const customers = useTicketsStore((state) => state.customers);
  const applyTicketFilters = useTicketsStore((state) => state.applyTicketFilters);
  const loadTickets = useTicketsStore((state) => state.loadTickets);
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    void applyTicketFilters({
      search: table.search.trim(),
      status: status || 'all',
      priority: priority || 'all',
      category: category || 'all',
      assignedAgentId: agent || 'all',
      customerId: customer || 'all',
      page: table.pageIndex + 1,
      pageSize: table.pageSize,
    });
  }, [
    applyTicketFilters,
    table.search,
    status,
    priority,
    category,
    agent,
    customer,
    table.pageIndex,
    table.pageSize,
  ]);

  const openTicket = useCallback(
    (ticket: Ticket) =>
      navigate(`/app/tickets/${encodeURIComponent(ticket.id)}`, {
        state: { listSearch: location.search },
      }),
    [navigate, location.search],
  );

  const columns = useMemo(() => {
    const heldNames = new Map(
      (customers ?? []).map((held) => [
        held.id,
        `${held.firstName} ${held.lastName}`.trim() || held.phone,
      ]),
    );
    return ticketColumns({
      customerName: (ticket) => customerLabel(ticket, (id) => heldNames.get(id)),
      agentName: (membershipId) => agentName(members, membershipId, ''),
      openTicket,
      now: new Date(),
    });
    // A new answer is also when "overdue" is judged again.
  }, [customers, members, openTicket, rows]); // eslint-disable-line react-hooks/exhaustive-deps

  const rowActions: RowAction<Ticket>[] = [{ label: 'View ticket', onSelect: openTicket }];

  const searching = table.search.trim() !== '';
  const filtering = Boolean(status || priority || category || agent || customer);
  const clearFilters = () => address.clear(['q']);

  const canCreate = can('tickets.create');
  const newTicketButton = canCreate ? (
    <Button variant="primary" onClick={() => setCreating(true)} disabled={creating}>
      <Plus aria-hidden />
      New ticket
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
        emptyDescription: 'No tickets matched your search. Try a different term.',
        emptyAction: <ClearFiltersButton onClick={clearFilters} />,
      } as const)
    : filtering
      ? ({
          emptyReason: 'no_filter_match',
          emptyTitle: 'No matches',
          emptyDescription: 'No tickets match the active filters. Clear filters to see all.',
          emptyAction: <ClearFiltersButton onClick={clearFilters} />,
        } as const)
      : ({
          emptyReason: 'no_records',
          emptyTitle: 'No tickets yet',
          emptyDescription: 'Tickets created from customer support issues will appear here.',
          emptyAction: creating ? null : newTicketButton,
        } as const);

  return (
    <PageLayout variant="table" label="Tickets">
      <PageHeader
        title="Tickets"
        description="Track customer support issues, assign agents, and manage resolutions."
        actions={newTicketButton}
      />
      {creating ? (
        <div className="mb-5">
          <NewTicketForm
            onCancel={() => setCreating(false)}
            onCreated={(ticket) => {
              setCreating(false);
              openTicket(ticket);
            }}
          />
        </div>
      ) : null}
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search tickets"
          placeholder="Search by title, number, or customer…"
          className="sm:w-80"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={status}
            options={TICKET_STATUSES}
            onChange={(value) => address.set('status', value)}
          />
          <FilterSelect
            label="Priority"
            value={priority}
            options={TICKET_PRIORITIES}
            onChange={(value) => address.set('priority', value)}
          />
          <FilterSelect
            label="Category"
            value={category}
            options={TICKET_CATEGORIES}
            onChange={(value) => address.set('category', value)}
          />
          {customer ? (
            // Reached from a customer's profile: the list says whose tickets these are.
            <p className="flex h-control items-center self-end rounded-md bg-soft px-3 text-sm text-fg">
              Customer: {rows[0]?.customerId === customer ? rows[0].customerName : 'selected'}
            </p>
          ) : null}
          {searching || filtering ? (
            <ClearFiltersButton onClick={clearFilters} className="self-end" />
          ) : null}
        </FilterBar>
        <ToolbarCount loading={loading} text={`${total} ${total === 1 ? 'ticket' : 'tickets'}`} />
      </PageToolbar>
      <PageContent>
        {loadState === 'error' && rows.length > 0 ? (
          <InlineErrorBanner message="Failed to load tickets" />
        ) : null}
        <DataTable
          caption="Tickets"
          rows={rows}
          columns={columns}
          totalRows={total}
          pageIndex={filters.page - 1}
          pageSize={filters.pageSize}
          isLoading={!settled}
          error={loadState === 'error' && rows.length === 0 ? 'Failed to load tickets' : null}
          onRetry={() => void loadTickets()}
          onPageChange={table.setPage}
          onPageSizeChange={table.setPageSize}
          rowActions={rowActions}
          {...emptyState}
        />
      </PageContent>
    </PageLayout>
  );
}
