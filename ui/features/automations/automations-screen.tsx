// The Automations screen at /app/automations (and /app/automations/:automationId, the same
// screen). The rows are this screen's own: it asks the service for the page the address names,
// and after a change holds the service's answer without reading the page again.
import { Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { choiceFilter, useAddressFilters } from '@/components/address-filters';
import { Button } from '@/components/button';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { countText } from '@/components/count';
import { DataTable, type RowAction } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { AccessRestrictedState, ErrorState } from '@/components/states';
import { useTableState } from '@/components/use-table-state';
import { usePermissions } from '@/core/use-permissions';
import {
  CreateAutomationDialog,
  DryRunDialog,
  failureText,
  HistoryDialog,
  type DryRunOutcome,
} from '@/features/automations/automation-dialogs';
import { automationColumns } from '@/features/automations/columns';
import {
  AUTOMATION_STATUSES,
  AUTOMATION_TRIGGERS,
  automationListQuery,
} from '@/features/automations/mappers';
import { automationService } from '@/features/automations/service';
import type { Automation } from '@/features/automations/types';

const FILTERS = {
  status: choiceFilter(AUTOMATION_STATUSES.map((choice) => choice.value)),
  trigger: choiceFilter(AUTOMATION_TRIGGERS.map((choice) => choice.value)),
};

export default function AutomationsScreen() {
  const { can } = usePermissions();
  if (!can('automations.read')) {
    return (
      <PageLayout variant="table" label="Automations">
        <AccessRestrictedState permissionKey="automations.read" />
      </PageLayout>
    );
  }
  return <Automations />;
}

function Automations() {
  const { can } = usePermissions();
  const table = useTableState();
  const address = useAddressFilters(FILTERS);
  const { status, trigger } = address.values;

  const [rows, setRows] = useState<Automation[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [historyOf, setHistoryOf] = useState<Automation | null>(null);
  const [dryRun, setDryRun] = useState<DryRunOutcome | null>(null);
  const [deleting, setDeleting] = useState<Automation | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);
  const [deleteProblem, setDeleteProblem] = useState<string | null>(null);

  const query = automationListQuery({
    search: table.search,
    status,
    trigger,
    pageIndex: table.pageIndex,
    pageSize: table.pageSize,
  });

  // Loads overlap when the address changes quickly; only the latest may write.
  const latest = useRef(0);
  const load = useCallback(() => {
    const load = ++latest.current;
    setLoading(true);
    setLoadError(null);
    automationService.list(query).then(
      (page) => {
        if (load !== latest.current) return;
        setRows(page.items);
        setTotal(page.total);
        setLoading(false);
      },
      (error: unknown) => {
        if (load !== latest.current) return;
        setLoadError(failureText(error, 'Automation API unavailable.'));
        setLoading(false);
      },
    );
  }, [query]);
  useEffect(load, [load]);

  const canCreate = can('automations.create');
  const canSwitch = can('automations.enable');
  const canDryRun = can('automations.execute');
  const canViewHistory = can('automations.view_history');
  const canDelete = can('automations.update');

  const rowActions = useMemo<RowAction<Automation>[]>(() => {
    /** The row with the answer's id becomes the answer; a refusal leaves it as it was. */
    const hold = (automation: Automation) =>
      setRows((current) => current.map((row) => (row.id === automation.id ? automation : row)));
    // Switching a rule on or off is refused by the service without its key: not offered then.
    const switching: RowAction<Automation>[] = canSwitch
      ? [
          {
            label: 'Enable',
            disabled: (row) => row.status === 'enabled',
            onSelect: (row) =>
              void automationService.setStatus(row.id, 'enabled').then(hold, () => undefined),
          },
          {
            label: 'Disable',
            disabled: (row) => row.status !== 'enabled',
            onSelect: (row) =>
              void automationService.setStatus(row.id, 'disabled').then(hold, () => undefined),
          },
        ]
      : [];
    return [
      ...switching,
      {
        label: 'Dry run',
        disabled: () => !canDryRun,
        onSelect: (row) =>
          void automationService.dryRun(row.id).then(
            (result) => setDryRun({ automation: row, result }),
            (error: unknown) =>
              setDryRun({ automation: row, error: failureText(error, 'Dry run failed.') }),
          ),
      },
      {
        label: 'View history',
        disabled: () => !canViewHistory,
        onSelect: (row) => setHistoryOf(row),
      },
      {
        label: 'Delete',
        destructive: true,
        disabled: (row) => row.status === 'enabled' || !canDelete,
        onSelect: (row) => {
          setDeleteProblem(null);
          setDeleting(row);
        },
      },
    ];
  }, [canSwitch, canDryRun, canViewHistory, canDelete]);

  const create = async (values: { name: string; description: string; trigger: string }) => {
    const created = await automationService.create(values);
    // Shown at the top of this page whatever the filters say, until the next load.
    setRows((current) => [created, ...current]);
    setTotal((current) => current + 1);
    setCreating(false);
  };

  const confirmDelete = () => {
    if (!deleting) return;
    const subject = deleting;
    setDeleteBusy(true);
    setDeleteProblem(null);
    automationService
      .remove(subject.id)
      .then(
        () => {
          setRows((current) => current.filter((row) => row.id !== subject.id));
          setTotal((current) => Math.max(0, current - 1));
          setDeleting(null);
        },
        // The rule stays; the service's refusal (say, enabled meanwhile) is shown here.
        (error: unknown) => setDeleteProblem(failureText(error, 'The rule was not deleted.')),
      )
      .finally(() => setDeleteBusy(false));
  };

  const searching = table.search.trim() !== '';
  const filtering = searching || address.active;

  const createButton = (label: string) =>
    canCreate ? (
      <Button variant="primary" onClick={() => setCreating(true)}>
        <Plus aria-hidden />
        {label}
      </Button>
    ) : null;

  const emptyState = searching
    ? ({ emptyReason: 'no_search_match', emptyTitle: 'No automations match your search' } as const)
    : address.active
      ? ({
          emptyReason: 'no_filter_match',
          emptyTitle: 'No automations match the current filters',
        } as const)
      : ({
          emptyReason: 'no_records',
          emptyTitle: 'No automation rules yet',
          emptyDescription: 'Create a draft rule to define triggers, conditions, and actions.',
          emptyAction: createButton('Create first rule'),
        } as const);

  return (
    <PageLayout variant="table" label="Automations">
      <PageHeader
        title="Automations"
        description="Production-safe workflow rules, dry-runs, and execution history."
        actions={createButton('Create rule')}
      />
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search automations"
          placeholder="Search automations…"
          className="sm:w-72"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={status}
            options={AUTOMATION_STATUSES}
            onChange={(value) => address.set('status', value)}
          />
          <FilterSelect
            label="Trigger"
            value={trigger}
            options={AUTOMATION_TRIGGERS}
            onChange={(value) => address.set('trigger', value)}
          />
          {filtering ? (
            <ClearFiltersButton onClick={() => address.clear(['q'])} className="self-end" />
          ) : null}
        </FilterBar>
        <ToolbarCount loading={loading} text={countText(total, 'rule', 'rules')} />
      </PageToolbar>
      <PageContent>
        {loadError !== null ? (
          <ErrorState
            title="Automation API unavailable"
            description={loadError}
            action={
              <Button variant="secondary" onClick={load}>
                Retry
              </Button>
            }
          />
        ) : (
          <DataTable
            caption="Automation rules table"
            rows={rows}
            columns={automationColumns}
            totalRows={total}
            pageIndex={table.pageIndex}
            pageSize={table.pageSize}
            isLoading={loading}
            onPageChange={table.setPage}
            onPageSizeChange={table.setPageSize}
            rowActions={rowActions}
            {...emptyState}
          />
        )}
      </PageContent>
      <CreateAutomationDialog
        open={creating}
        onClose={() => setCreating(false)}
        onCreate={create}
      />
      <HistoryDialog automation={historyOf} onClose={() => setHistoryOf(null)} />
      <DryRunDialog outcome={dryRun} onClose={() => setDryRun(null)} />
      <ConfirmDialog
        open={deleting !== null}
        destructive
        busy={deleteBusy}
        title="Delete automation"
        description={
          <>
            {`Delete "${deleting?.name ?? ''}"? Enabled automations must be disabled before deletion.`}
            {deleteProblem ? (
              <span role="alert" className="mt-2 block font-medium text-danger">
                {deleteProblem}
              </span>
            ) : null}
          </>
        }
        confirmLabel="Delete rule"
        cancelLabel="Keep rule"
        onConfirm={confirmDelete}
        onCancel={() => setDeleting(null)}
      />
    </PageLayout>
  );
}
