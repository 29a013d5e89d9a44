// The Tasks screen at /app/tasks. Tasks live only here: the screen asks the service for the
// page the address describes (search, filters, page, size) and keeps the answer while it is
// shown; there is no store slice and no offline copy.
import { Plus, RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { choiceFilter, useAddressFilters } from '@/components/address-filters';
import { Button } from '@/components/button';
import { DataTable, type RowAction } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { useTableState } from '@/components/use-table-state';
import { useCoreStore } from '@/core/core-store';
import { usePermissions } from '@/core/use-permissions';
import { taskColumns } from '@/features/tasks/columns';
import { failureText, taskListQuery } from '@/features/tasks/mappers';
import { NewTaskForm } from '@/features/tasks/new-task-form';
import { taskService } from '@/features/tasks/service';
import {
  TASK_DUES,
  TASK_PRIORITIES,
  TASK_STATUSES,
  type Task,
  type TaskDue,
  type TaskFilters,
  type TaskPriority,
  type TaskStatus,
} from '@/features/tasks/types';

const values = (choices: readonly { value: string }[]) => choices.map((choice) => choice.value);

/** Address parameters of this list beside the table's own `q`, `page` and `size`. */
const FILTERS = {
  status: choiceFilter(values(TASK_STATUSES)),
  priority: choiceFilter(values(TASK_PRIORITIES)),
  due: choiceFilter(values(TASK_DUES)),
};

type LoadState = 'idle' | 'loading' | 'error';
type RowChange = 'complete' | 'reopen';

export default function TasksScreen() {
  const { can } = usePermissions();
  const showToast = useCoreStore((state) => state.showToast);
  const table = useTableState();
  const address = useAddressFilters(FILTERS);
  const { status, priority, due } = address.values;

  const [tasks, setTasks] = useState<Task[]>([]);
  const [total, setTotal] = useState(0);
  // The screen loads as soon as it is shown, so it starts out loading.
  const [loadState, setLoadState] = useState<LoadState>('loading');
  const [errorText, setErrorText] = useState<string | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [changing, setChanging] = useState<ReadonlySet<string>>(new Set());

  const filters = useMemo<TaskFilters>(
    () => ({
      q: table.search,
      status: status as TaskStatus | '',
      priority: priority as TaskPriority | '',
      due: due as TaskDue | '',
      page: table.pageIndex + 1,
      pageSize: table.pageSize,
    }),
    [table.search, status, priority, due, table.pageIndex, table.pageSize],
  );

  // Only the latest of overlapping loads may write: an older answer is for another address.
  const latestLoad = useRef(0);
  const load = useCallback(async () => {
    const ticket = ++latestLoad.current;
    setLoadState('loading');
    setErrorText(null);
    try {
      // "Today" is the person's own day, taken afresh at every load.
      const page = await taskService.list(taskListQuery(filters, new Date()));
      if (ticket !== latestLoad.current) return;
      setTasks(page.items);
      setTotal(page.total);
      setLoadState('idle');
    } catch (error) {
      if (ticket !== latestLoad.current) return;
      setErrorText(failureText(error));
      setLoadState('error');
    }
  }, [filters]);

  useEffect(() => {
    void load();
  }, [load]);

  const change = useCallback(
    async (task: Task, kind: RowChange) => {
      setChanging((held) => new Set(held).add(task.id));
      try {
        const answer =
          kind === 'complete'
            ? await taskService.complete(task.id)
            : await taskService.reopen(task.id);
        setTasks((held) => held.map((row) => (row.id === answer.id ? answer : row)));
      } catch (error) {
        // The row keeps what it showed; the person learns why nothing changed.
        showToast(
          'error',
          kind === 'complete' ? 'Task not completed' : 'Task not reopened',
          failureText(error),
        );
      } finally {
        setChanging((held) => {
          const next = new Set(held);
          next.delete(task.id);
          return next;
        });
      }
    },
    [showToast],
  );

  const created = (task: Task) => {
    setTasks((held) => [task, ...held.filter((row) => row.id !== task.id)]);
    // The new task is shown beside the page it joined; the count says it is there.
    setTotal((count) => count + 1);
    setFormOpen(false);
  };

  const rowActions: RowAction<Task>[] = can('tasks.complete')
    ? [
        {
          label: 'Complete',
          disabled: (task) =>
            task.status === 'completed' || task.status === 'cancelled' || changing.has(task.id),
          onSelect: (task) => void change(task, 'complete'),
        },
        {
          label: 'Reopen',
          disabled: (task) => task.status !== 'completed' || changing.has(task.id),
          onSelect: (task) => void change(task, 'reopen'),
        },
      ]
    : [];

  const canCreate = can('tasks.create');
  const createButton = canCreate ? (
    <Button variant="primary" onClick={() => setFormOpen(true)}>
      <Plus aria-hidden />
      Create task
    </Button>
  ) : null;

  const searching = table.search !== '';
  const filtering = address.active;
  const clearFilters = () => address.clear(['q']);
  const loading = loadState === 'loading';

  const emptyState = searching
    ? ({
        emptyReason: 'no_search_match',
        emptyTitle: 'No search results',
        emptyDescription: 'No tasks matched your search.',
        emptyAction: <ClearFiltersButton onClick={clearFilters} />,
      } as const)
    : filtering
      ? ({
          emptyReason: 'no_filter_match',
          emptyTitle: 'No matches',
          emptyDescription: 'No tasks match the active filters.',
          emptyAction: <ClearFiltersButton onClick={clearFilters} />,
        } as const)
      : ({
          emptyReason: 'no_records',
          emptyTitle: 'No tasks yet',
          emptyDescription: 'Create your first task to track follow-ups and assignments.',
          emptyAction: createButton,
        } as const);

  return (
    <PageLayout variant="table" label="Tasks">
      <PageHeader
        title="Tasks"
        description="Track follow-ups, assignments, and deadlines."
        actions={
          <>
            <Button variant="secondary" onClick={() => void load()}>
              <RefreshCw aria-hidden />
              Refresh
            </Button>
            {createButton}
          </>
        }
      />
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search tasks"
          placeholder="Search tasks…"
          className="sm:w-72"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={status}
            options={TASK_STATUSES}
            onChange={(value) => address.set('status', value)}
          />
          <FilterSelect
            label="Priority"
            value={priority}
            options={TASK_PRIORITIES}
            onChange={(value) => address.set('priority', value)}
          />
          <FilterSelect
            label="Due"
            value={due}
            options={TASK_DUES}
            onChange={(value) => address.set('due', value)}
          />
          {searching || filtering ? (
            <ClearFiltersButton onClick={clearFilters} className="self-end" />
          ) : null}
        </FilterBar>
        <ToolbarCount loading={loading} text={`${total} ${total === 1 ? 'task' : 'tasks'}`} />
      </PageToolbar>
      <PageContent>
        {formOpen ? <NewTaskForm onCreated={created} onCancel={() => setFormOpen(false)} /> : null}
        <DataTable
          caption="Tasks"
          rows={tasks}
          columns={taskColumns(new Date())}
          totalRows={total}
          pageIndex={table.pageIndex}
          pageSize={table.pageSize}
          isLoading={loading}
          error={loadState === 'error' ? errorText : null}
          onRetry={() => void load()}
          onPageChange={table.setPage}
          onPageSizeChange={table.setPageSize}
          rowActions={rowActions}
          {...emptyState}
        />
      </PageContent>
    </PageLayout>
  );
}
