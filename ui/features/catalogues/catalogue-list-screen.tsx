// The catalogue list at /app/catalogues. The search and the status live in the address, so back
// and forward (and a copied link) bring the same view back; the store loads whatever it says.
// The list is not paged: the service sends every match.
import { Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { countText } from '@/components/count';
import { choiceFilter, useAddressFilters } from '@/components/address-filters';
import { Button } from '@/components/button';
import { DataTable, type RowAction } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { useTableState } from '@/components/use-table-state';
import { usePermissions } from '@/core/use-permissions';
import { CatalogueForm } from '@/features/catalogues/catalogue-form';
import { catalogueColumns } from '@/features/catalogues/columns';
import { CATALOGUE_STATUSES, catalogueEmptyReason } from '@/features/catalogues/mappers';
import { useCataloguesStore } from '@/features/catalogues/slice';
import type { Catalogue } from '@/features/catalogues/types';

/** Address parameters of this list beside the table's own `q`. */
const FILTERS = {
  status: choiceFilter(CATALOGUE_STATUSES.map((choice) => choice.value)),
};

/** The table's own page size; a longer list shows whole on one page. */
const PAGE_SIZE = 20;

const EMPTY_TEXTS = {
  no_records: {
    title: 'No catalogues yet',
    text: 'Create a catalogue after adding products to group them for your customers.',
  },
  no_search_match: {
    title: 'No search results',
    text: 'No catalogues matched your search. Try a different term.',
  },
  no_filter_match: {
    title: 'No matches',
    text: 'No catalogues match the active filters. Clear filters to see all.',
  },
  permission_denied: {
    title: 'Access restricted',
    text: "You don't have permission to view catalogues.",
  },
} as const;

type FormState = { mode: 'create' } | { mode: 'edit'; catalogue: Catalogue } | null;

export default function CatalogueListScreen() {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const table = useTableState();
  const address = useAddressFilters(FILTERS);
  const { status } = address.values;

  const rows = useCataloguesStore((state) => state.visibleCatalogues);
  const total = useCataloguesStore((state) => state.catalogueTotal);
  const loadState = useCataloguesStore((state) => state.catalogueState);
  const applyCatalogueFilters = useCataloguesStore((state) => state.applyCatalogueFilters);
  const loadCatalogues = useCataloguesStore((state) => state.loadCatalogues);
  const actions = useCataloguesStore.getState();
  const [form, setForm] = useState<FormState>(null);

  const search = table.search.trim();
  const canView = can('catalogues.view');
  useEffect(() => {
    if (canView) void applyCatalogueFilters({ search, status: status || 'all' });
  }, [applyCatalogueFilters, canView, search, status]);

  const openCatalogue = useCallback(
    (catalogue: Catalogue) => navigate(`/app/catalogues/${encodeURIComponent(catalogue.id)}`),
    [navigate],
  );
  const columns = useMemo(() => catalogueColumns(openCatalogue), [openCatalogue]);

  const rowActions: RowAction<Catalogue>[] = [{ label: 'Open catalogue', onSelect: openCatalogue }];
  if (can('catalogues.edit')) {
    rowActions.push({
      label: 'Edit',
      onSelect: (catalogue) => setForm({ mode: 'edit', catalogue }),
    });
  }
  if (can('catalogues.archive')) {
    rowActions.push(
      {
        label: 'Archive',
        onSelect: (catalogue) => void actions.archiveCatalogue(catalogue.id),
        disabled: (catalogue) => catalogue.status === 'archived',
      },
      {
        label: 'Restore',
        onSelect: (catalogue) => void actions.restoreCatalogue(catalogue.id),
        disabled: (catalogue) => catalogue.status !== 'archived',
      },
    );
  }

  const filtering = Boolean(status);
  // One change of the address, so one reload.
  const clearFilters = () => address.clear(['q']);

  const createButton = can('catalogues.create') ? (
    <Button variant="primary" onClick={() => setForm({ mode: 'create' })}>
      <Plus aria-hidden />
      Create catalogue
    </Button>
  ) : null;

  const loading = loadState === 'loading' || loadState === 'idle';
  // The skeleton is for the first load only; later loads keep the last answer on screen.
  const [settled, setSettled] = useState(loadState === 'success' || loadState === 'error');
  useEffect(() => {
    if (loadState === 'success' || loadState === 'error') setSettled(true);
  }, [loadState]);

  const reason = catalogueEmptyReason(canView, { search, status: status || 'all' });
  const emptyAction =
    reason === 'no_records' ? (
      createButton
    ) : reason === 'permission_denied' ? null : (
      <ClearFiltersButton onClick={clearFilters} />
    );

  return (
    <PageLayout variant="table" label="Catalogues">
      <PageHeader
        title="Catalogues"
        description="Group products into shareable catalogues for your customers."
        actions={createButton}
      />
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search catalogues"
          placeholder="Search by name or description…"
          className="sm:w-80"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={status}
            options={CATALOGUE_STATUSES}
            onChange={(value) => address.set('status', value)}
          />
          {search || filtering ? (
            <ClearFiltersButton onClick={clearFilters} className="self-end" />
          ) : null}
        </FilterBar>
        <ToolbarCount loading={loading} text={countText(total, 'catalogue', 'catalogues')} />
      </PageToolbar>
      <PageContent>
        <DataTable
          caption="Catalogues table"
          rows={canView ? rows : []}
          columns={columns}
          totalRows={total}
          pageIndex={0}
          pageSize={Math.max(PAGE_SIZE, rows.length)}
          isLoading={canView && !settled}
          error={loadState === 'error' ? 'Failed to load catalogues' : null}
          onRetry={() => void loadCatalogues()}
          rowActions={rowActions}
          emptyReason={reason}
          emptyTitle={EMPTY_TEXTS[reason].title}
          emptyDescription={EMPTY_TEXTS[reason].text}
          emptyAction={emptyAction}
        />
      </PageContent>
      {form ? (
        <CatalogueForm
          catalogue={form.mode === 'edit' ? form.catalogue : undefined}
          onClose={() => setForm(null)}
          onSave={(values) =>
            form.mode === 'edit'
              ? actions.updateCatalogue(form.catalogue.id, values)
              : actions.createCatalogue(values)
          }
          onSaved={(catalogue) => {
            setForm(null);
            if (form.mode === 'create') openCatalogue(catalogue);
          }}
        />
      ) : null}
    </PageLayout>
  );
}
