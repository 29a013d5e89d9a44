// Task records as the service sends them, for tests: a whole valid record, changed by what the
// test is about.
import type { TaskWire } from '@/features/tasks/mappers';

export const taskWire = (id: string, extra: Partial<TaskWire> = {}): TaskWire => ({
  id,
  title: `Task ${id}`,
  description: null,
  status: 'open',
  priority: 'normal',
  due_at: null,
  created_at: '2026-03-01T07:00:00Z',
  updated_at: '2026-03-01T07:00:00Z',
  completed_at: null,
  created_by_user_id: 'u-wanjiru',
  ...extra,
});
