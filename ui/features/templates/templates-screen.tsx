// The Templates screen at /app/templates: the held templates narrowed by the search, filters and
// page in the address (so a return to the page finds them again), the row buttons, and the
// editor. The store holds the list; the load state of this visit is the screen's own.
import { Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { choiceFilter, textFilter, useAddressFilters } from '@/components/address-filters';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { DataTable } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { PageContent, PageHeader, PageLayout, PageToolbar } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { AccessRestrictedState, EmptyState } from '@/components/states';
import { useTableState } from '@/components/use-table-state';
import { usePermissions } from '@/core/use-permissions';
import { templateColumns, type TemplateRowActions } from '@/features/templates/columns';
import {
  filterTemplates,
  TEMPLATE_CATEGORIES,
  TEMPLATE_STATUSES,
  templateLanguages,
} from '@/features/templates/mappers';
import { useTemplatesStore } from '@/features/templates/slice';
import { TemplateEditor } from '@/features/templates/template-editor';
import type { MessageTemplate, TemplateFormValues } from '@/features/templates/types';

/** Address parameters of this list beside the table's own `q`, `page` and `size`. */
const FILTERS = {
  status: choiceFilter(TEMPLATE_STATUSES.map((choice) => choice.value)),
  category: choiceFilter(TEMPLATE_CATEGORIES.map((choice) => choice.value)),
  language: textFilter(),
};

type LoadState = 'loading' | 'idle' | 'error';

/** The editor's subject: a new template, or the one being edited. */
type Editing = { template: MessageTemplate | null } | null;

export default function TemplatesScreen() {
  const { can } = usePermissions();
  if (!can('templates.view')) {
    return (
      <PageLayout variant="table" label="Templates">
        <AccessRestrictedState permissionKey="templates.view" />
      </PageLayout>
    );
  }
  return <Templates />;
}

function Templates() {
  const { can } = usePermissions();
  const table = useTableState();
  const address = useAddressFilters(FILTERS);
  const { status, category, language } = address.values;
  const templates = useTemplatesStore((state) => state.templates);
  const [loadState, setLoadState] = useState<LoadState>('loading');
  const [editing, setEditing] = useState<Editing>(null);

  const load = useCallback(() => {
    setLoadState('loading');
    useTemplatesStore
      .getState()
      .loadTemplates()
      .then(
        () => setLoadState('idle'),
        () => setLoadState('error'),
      );
  }, []);
  useEffect(load, [load]);

  const filtered = useMemo(
    () => filterTemplates(templates, { search: table.search, status, category, language }),
    [templates, table.search, status, category, language],
  );
  const pageCount = Math.max(1, Math.ceil(filtered.length / table.pageSize));
  const pageIndex = Math.min(table.pageIndex, pageCount - 1);
  const rows = filtered.slice(pageIndex * table.pageSize, (pageIndex + 1) * table.pageSize);

  const languages = useMemo(() => {
    const held = templateLanguages(templates);
    // A language from the address that nothing held has still shows as chosen.
    const known =
      language === '' || held.some((code) => code.toLowerCase() === language.toLowerCase());
    return (known ? held : [...held, language]).map((code) => ({
      value: code,
      label: code.toUpperCase(),
    }));
  }, [templates, language]);
  const chosenLanguage =
    languages.find((choice) => choice.value.toLowerCase() === language.toLowerCase())?.value ?? '';

  const canCreate = can('templates.create');
  const canEdit = can('templates.edit');
  const canArchive = can('templates.archive');

  const columns = useMemo(() => {
    const actions = useTemplatesStore.getState();
    // A refused change is already shown as a toast by the store.
    const quietly = (run: Promise<unknown>) => void run.catch(() => undefined);
    const rowActions: TemplateRowActions = {
      ...(canEdit ? { edit: (template) => setEditing({ template }) } : {}),
      ...(canCreate
        ? { duplicate: (template) => quietly(actions.duplicateTemplate(template.id)) }
        : {}),
      ...(canArchive
        ? {
            archive: (template) => quietly(actions.archiveTemplate(template.id)),
            restore: (template) => quietly(actions.restoreTemplate(template.id)),
          }
        : {}),
    };
    return templateColumns(rowActions);
  }, [canCreate, canEdit, canArchive]);

  const save = async (values: TemplateFormValues) => {
    const actions = useTemplatesStore.getState();
    const subject = editing?.template;
    if (subject) await actions.updateTemplate(subject.id, values);
    else await actions.createTemplate(values);
    setEditing(null);
  };

  const searching = table.search.trim() !== '';
  const filtering = searching || address.active;
  const clearFilters = () => address.clear(['q']);

  const newTemplateButton = canCreate ? (
    <Button variant="primary" onClick={() => setEditing({ template: null })}>
      <Plus aria-hidden />
      New template
    </Button>
  ) : null;

  const nothingYet = templates.length === 0 && loadState === 'idle' && !filtering;

  return (
    <PageLayout variant="table" label="Templates">
      <PageHeader
        title="Templates"
        description="Internal broadcast message templates. Provider-synced WhatsApp templates are managed from WhatsApp Settings."
        actions={newTemplateButton}
      />
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search templates"
          placeholder="Search templates..."
          className="sm:w-80"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={status}
            options={TEMPLATE_STATUSES}
            onChange={(value) => address.set('status', value)}
          />
          <FilterSelect
            label="Category"
            value={category}
            options={TEMPLATE_CATEGORIES}
            onChange={(value) => address.set('category', value)}
          />
          <FilterSelect
            label="Language"
            value={chosenLanguage}
            options={languages}
            onChange={(value) => address.set('language', value)}
          />
          {filtering ? <ClearFiltersButton onClick={clearFilters} className="self-end" /> : null}
        </FilterBar>
      </PageToolbar>
      <PageContent>
        {nothingYet ? (
          <Card className="p-0">
            <EmptyState
              title="No templates yet"
              description="Create an internal template before building a broadcast. No provider approval is implied."
              action={newTemplateButton}
            />
          </Card>
        ) : (
          <DataTable
            caption="Templates"
            rows={rows}
            columns={columns}
            totalRows={filtered.length}
            pageIndex={pageIndex}
            pageSize={table.pageSize}
            isLoading={loadState === 'loading'}
            error={loadState === 'error' ? 'Templates could not be loaded.' : null}
            onRetry={load}
            onPageChange={table.setPage}
            onPageSizeChange={table.setPageSize}
            emptyReason="no_filter_match"
            emptyTitle="No templates found"
            emptyDescription="Adjust the search or filters to review other templates."
          />
        )}
      </PageContent>
      <TemplateEditor
        open={editing !== null}
        template={editing?.template ?? null}
        onClose={() => setEditing(null)}
        onSave={save}
      />
    </PageLayout>
  );
}
