// The task record as the service sends it (the screen holds it with the service's own field
// names), the vocabularies the screen offers, and what the list and the form work with.

export type TaskStatus = 'open' | 'in_progress' | 'blocked' | 'completed' | 'cancelled';
export type TaskPriority = 'low' | 'normal' | 'high' | 'urgent';
export type TaskDue = 'overdue' | 'today' | 'week' | 'none';

export interface Task {
  id: string;
  title: string;
  description: string | null;
  status: TaskStatus;
  priority: TaskPriority;
  /** Instant in UTC; null without a due time. */
  due_at: string | null;
  created_at: string;
  updated_at: string;
  completed_at: string | null;
  created_by_user_id: string | null;
}

export interface Choice<T extends string> {
  value: T;
  label: string;
}

export const TASK_STATUSES: readonly Choice<TaskStatus>[] = [
  { value: 'open', label: 'Open' },
  { value: 'in_progress', label: 'In progress' },
  { value: 'blocked', label: 'Blocked' },
  { value: 'completed', label: 'Completed' },
  { value: 'cancelled', label: 'Cancelled' },
];

export const TASK_PRIORITIES: readonly Choice<TaskPriority>[] = [
  { value: 'low', label: 'Low' },
  { value: 'normal', label: 'Normal' },
  { value: 'high', label: 'High' },
  { value: 'urgent', label: 'Urgent' },
];

export const TASK_DUES: readonly Choice<TaskDue>[] = [
  { value: 'overdue', label: 'Overdue' },
  { value: 'today', label: 'Due today' },
  { value: 'week', label: 'Due this week' },
  { value: 'none', label: 'No due date' },
];

/** What the list asks the service for; an empty filter restricts nothing. */
export interface TaskFilters {
  q: string;
  status: TaskStatus | '';
  priority: TaskPriority | '';
  due: TaskDue | '';
  /** Counts from 1. */
  page: number;
  pageSize: number;
}

export interface TaskPage {
  items: Task[];
  total: number;
  page: number;
  pageSize: number;
  pages: number;
}

/** What the New task form collects, as typed. */
export interface NewTaskValues {
  title: string;
  description: string;
  priority: TaskPriority;
  /** The value of a local date-and-time input: `YYYY-MM-DDTHH:mm`, or empty. */
  dueLocal: string;
}
