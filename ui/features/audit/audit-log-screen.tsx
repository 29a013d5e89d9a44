// The Audit log: the organization's trail, newest first, filtered in the store (not in the
// address, so the filters stay while the user opens an event and comes back).
import { useEffect, useId, useMemo, useState, type ComponentProps } from 'react';
import { useNavigate } from 'react-router-dom';
import { DataTable } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { Input } from '@/components/input';
import { PageContent, PageHeader, PageLayout, PageToolbar } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { useAuditStore } from '@/features/audit/slice';
import { auditColumns } from '@/features/audit/columns';
import { AUDIT_ENTITY_TYPES, AUDIT_SEVERITIES } from '@/features/audit/mappers';
import type { AuditEvent } from '@/features/audit/types';

const severityOptions = AUDIT_SEVERITIES.map(({ value, label }) => ({ value, label }));
const DEFAULT_PAGE_SIZE = 20;

/** A select's empty option and a cleared input both mean no restriction. */
const orAll = (value: string) => (value === '' ? 'all' : value);
const shown = (value: string) => (value === 'all' ? '' : value);

function LabelledInput({
  label,
  ...props
}: { label: string; 'aria-label': string } & ComponentProps<typeof Input>) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-xs font-medium text-fg-secondary">
        {label}
      </label>
      <Input id={id} {...props} />
    </div>
  );
}

/**
 * Paging over rows the screen already holds. It starts again at the first page whenever the
 * rows change (a new load, another filter).
 */
function useLocalPaging(rows: readonly AuditEvent[]) {
  const [paging, setPaging] = useState({ rows, pageIndex: 0, pageSize: DEFAULT_PAGE_SIZE });
  if (paging.rows !== rows) setPaging({ ...paging, rows, pageIndex: 0 });
  const pages = Math.max(1, Math.ceil(rows.length / paging.pageSize));
  const pageIndex = Math.min(paging.pageIndex, pages - 1);
  return {
    pageIndex,
    pageSize: paging.pageSize,
    pageRows: rows.slice(pageIndex * paging.pageSize, (pageIndex + 1) * paging.pageSize),
    setPageIndex: (index: number) => setPaging((current) => ({ ...current, pageIndex: index })),
    setPageSize: (size: number) =>
      setPaging((current) => ({ ...current, pageSize: size, pageIndex: 0 })),
  };
}

export default function AuditLogScreen() {
  const navigate = useNavigate();
  const events = useAuditStore((state) => state.visibleAuditEvents);
  const auditState = useAuditStore((state) => state.auditState);
  const filters = useAuditStore((state) => state.auditFilters);
  const loadAuditEvents = useAuditStore((state) => state.loadAuditEvents);
  const setAuditSearch = useAuditStore((state) => state.setAuditSearch);
  const setAuditActorFilter = useAuditStore((state) => state.setAuditActorFilter);
  const setAuditEntityFilter = useAuditStore((state) => state.setAuditEntityFilter);
  const setAuditSeverityFilter = useAuditStore((state) => state.setAuditSeverityFilter);
  const setAuditDateFrom = useAuditStore((state) => state.setAuditDateFrom);
  const setAuditDateTo = useAuditStore((state) => state.setAuditDateTo);

  useEffect(() => {
    void loadAuditEvents();
  }, [loadAuditEvents]);

  const columns = useMemo(
    () => auditColumns((eventId) => navigate(`/app/audit/${encodeURIComponent(eventId)}`)),
    [navigate],
  );
  const paging = useLocalPaging(events);

  const searching = filters.search.trim() !== '';
  const filtered =
    searching ||
    filters.severity !== 'all' ||
    filters.entityType !== 'all' ||
    filters.actorId !== 'all' ||
    filters.dateFrom !== '' ||
    filters.dateTo !== '';

  // Each cleared field goes through its own setter, as if the user had cleared it; fields
  // already clear are left alone rather than reloaded again.
  const clearFilters = () => {
    if (filters.search !== '') void setAuditSearch('');
    if (filters.severity !== 'all') void setAuditSeverityFilter('all');
    if (filters.entityType !== 'all') void setAuditEntityFilter('all');
    if (filters.actorId !== 'all') void setAuditActorFilter('all');
    if (filters.dateFrom !== '') void setAuditDateFrom('');
    if (filters.dateTo !== '') void setAuditDateTo('');
  };

  return (
    <PageLayout variant="table" label="Audit log">
      <PageHeader
        title="Audit log"
        description="Read-only record of significant actions. Events are immutable and append-only."
      />
      <PageToolbar>
        <SearchField
          value={filters.search}
          onChange={(value) => void setAuditSearch(value)}
          label="Search audit log"
          placeholder="Search events…"
        />
        <FilterBar>
          <FilterSelect
            label="Severity"
            value={shown(filters.severity)}
            options={severityOptions}
            onChange={(value) => void setAuditSeverityFilter(orAll(value))}
            className="min-w-32"
          />
          <FilterSelect
            label="Entity"
            value={shown(filters.entityType)}
            options={AUDIT_ENTITY_TYPES}
            onChange={(value) => void setAuditEntityFilter(orAll(value))}
          />
          <LabelledInput
            label="Actor"
            aria-label="Filter by actor"
            placeholder="Search actor…"
            value={shown(filters.actorId)}
            onChange={(event) => void setAuditActorFilter(orAll(event.target.value))}
            className="w-44"
          />
          <LabelledInput
            label="From"
            aria-label="From date"
            type="date"
            value={filters.dateFrom}
            max={filters.dateTo || undefined}
            onChange={(event) => void setAuditDateFrom(event.target.value)}
            className="w-40"
          />
          <LabelledInput
            label="To"
            aria-label="To date"
            type="date"
            value={filters.dateTo}
            min={filters.dateFrom || undefined}
            onChange={(event) => void setAuditDateTo(event.target.value)}
            className="w-40"
          />
          {filtered ? <ClearFiltersButton onClick={clearFilters} /> : null}
        </FilterBar>
        <p
          aria-live="polite"
          className="ml-auto self-center whitespace-nowrap text-sm tabular-nums text-fg-secondary"
        >
          {events.length}
          {events.length === 1 ? ' event' : ' events'}
        </p>
      </PageToolbar>
      <PageContent>
        <DataTable
          caption="Audit events"
          rows={paging.pageRows}
          columns={columns}
          totalRows={events.length}
          pageIndex={paging.pageIndex}
          pageSize={paging.pageSize}
          onPageChange={paging.setPageIndex}
          onPageSizeChange={paging.setPageSize}
          isLoading={auditState === 'loading'}
          error={auditState === 'error' ? 'Failed to load audit events' : null}
          onRetry={() => void loadAuditEvents()}
          // The reason picks the icon: a magnifier while searching, a funnel otherwise.
          emptyReason={searching ? 'no_search_match' : 'no_filter_match'}
          emptyTitle="No audit events match the current filters"
          emptyDescription="Audit records are read-only and cannot be edited or deleted from this UI."
        />
      </PageContent>
    </PageLayout>
  );
}
