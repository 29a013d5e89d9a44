// Pure functions of the tasks screen: the service's task JSON with per-value fallbacks, the
// list query, the request body of a new task, the due-time rules and the display values.
import { ApiError, refusalText } from '@/core/api-client';
import {
  TASK_PRIORITIES,
  TASK_STATUSES,
  type NewTaskValues,
  type Task,
  type TaskFilters,
  type TaskPage,
  type TaskPriority,
  type TaskStatus,
} from '@/features/tasks/types';

// ---- Wire shapes -------------------------------------------------------------------------

export interface TaskWire {
  id: string;
  title: string;
  description?: string | null;
  status?: string | null;
  priority?: string | null;
  due_at?: string | null;
  created_at: string;
  updated_at?: string | null;
  completed_at?: string | null;
  created_by_user_id?: string | null;
}

export interface TaskPageWire {
  items: TaskWire[];
  total: number;
  page?: number;
  page_size?: number;
  pages?: number;
}

export interface TaskCreateWire {
  title: string;
  priority: TaskPriority;
  /** An instant with its zone, never a bare local time; null without a due time. */
  due_at: string | null;
  description?: string;
}

// ---- From the wire -----------------------------------------------------------------------

function known<T extends string>(choices: readonly { value: T }[], value: unknown, fallback: T) {
  return choices.find((choice) => choice.value === value)?.value ?? fallback;
}

export function taskFromWire(wire: TaskWire): Task {
  return {
    id: wire.id,
    title: wire.title,
    description: wire.description ?? null,
    // A value this workspace does not know reads as the plainest one rather than breaking
    // the badges and the row actions.
    status: known<TaskStatus>(TASK_STATUSES, wire.status, 'open'),
    priority: known<TaskPriority>(TASK_PRIORITIES, wire.priority, 'normal'),
    due_at: wire.due_at ?? null,
    created_at: wire.created_at,
    updated_at: wire.updated_at ?? wire.created_at,
    completed_at: wire.completed_at ?? null,
    created_by_user_id: wire.created_by_user_id ?? null,
  };
}

export function taskPageFromWire(wire: TaskPageWire, requested: number): TaskPage {
  const pageSize = wire.page_size ?? requested;
  return {
    items: wire.items.map(taskFromWire),
    total: wire.total,
    page: wire.page ?? 1,
    pageSize,
    pages: wire.pages ?? Math.max(1, Math.ceil(wire.total / Math.max(1, pageSize))),
  };
}

// ---- To the wire -------------------------------------------------------------------------

/** The local midnight that starts the day of `now`, as an instant in UTC. */
export function localDayStart(now: Date): string {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate()).toISOString();
}

/**
 * The query of `GET /tasks`. The due filters count from the person's own midnight, which
 * only this side knows, so it goes along with every filter that needs it.
 */
export function taskListQuery(filters: TaskFilters, now: Date): URLSearchParams {
  const query = new URLSearchParams();
  if (filters.q !== '') query.set('q', filters.q);
  if (filters.status !== '') query.set('status', filters.status);
  if (filters.priority !== '') query.set('priority', filters.priority);
  if (filters.due !== '') {
    query.set('due', filters.due);
    if (filters.due !== 'none') query.set('day_start', localDayStart(now));
  }
  query.set('page', String(filters.page));
  query.set('page_size', String(filters.pageSize));
  return query;
}

const LOCAL_DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?$/;

/**
 * A local date-and-time input's value as an instant in UTC: null when empty, undefined when
 * it names no time of this calendar (the input never gives one; a test or a paste might).
 */
export function dueInstant(local: string): string | null | undefined {
  if (local === '') return null;
  const match = LOCAL_DATE_TIME.exec(local);
  if (!match) return undefined;
  const part = (index: number) => Number(match[index] ?? 0);
  const [y, mo, d, h, mi, s] = [part(1), part(2), part(3), part(4), part(5), part(6)];
  const ms = Number((match[7] ?? '0').padEnd(3, '0'));
  const date = new Date(y, mo - 1, d, h, mi, s, ms);
  // Date rolls 31 February over into March (and reads year 50 as 1950): such a value names
  // no due time.
  const rolled = date.getFullYear() !== y || date.getMonth() !== mo - 1 || date.getDate() !== d;
  if (rolled || h > 23 || mi > 59 || s > 59) {
    return undefined;
  }
  return date.toISOString();
}

/** What is wrong with the form's values, or null when they can be sent. */
export function newTaskProblem(values: NewTaskValues): string | null {
  if (values.title.trim() === '') return 'Title is required.';
  if (dueInstant(values.dueLocal) === undefined) return 'Enter a valid due date.';
  return null;
}

/** The create request; call only with values `newTaskProblem` passes. */
export function taskCreateBody(values: NewTaskValues): TaskCreateWire {
  const body: TaskCreateWire = {
    title: values.title.trim(),
    priority: values.priority,
    due_at: dueInstant(values.dueLocal) ?? null,
  };
  const description = values.description.trim();
  if (description !== '') body.description = description;
  return body;
}

// ---- Display values ----------------------------------------------------------------------

/** Due before `now` and not completed; a cancelled task can still be late. */
export function isOverdue(task: Pick<Task, 'due_at' | 'status'>, now: Date): boolean {
  if (task.due_at === null || task.status === 'completed') return false;
  const due = Date.parse(task.due_at);
  return Number.isFinite(due) && due < now.getTime();
}

/** The badge tone key of a priority. */
export function priorityTone(priority: TaskPriority): string {
  if (priority === 'urgent') return 'overdue';
  if (priority === 'high') return 'pending';
  return 'neutral';
}

/** The text to show for a failed call: the service's own words where it gave a reason. */
export function failureText(error: unknown): string {
  if (!(error instanceof ApiError) && error instanceof Error && error.message.trim() !== '') {
    return error.message;
  }
  return refusalText(error);
}
