// The task service: REST operations under /api/v1/tasks. Stateless; every answer leaves here
// mapped, and failures go through as `ApiError`.
import { apiClient } from '@/core/api-client';
import {
  taskFromWire,
  taskPageFromWire,
  type TaskCreateWire,
  type TaskPageWire,
  type TaskWire,
} from '@/features/tasks/mappers';
import type { Task, TaskPage } from '@/features/tasks/types';

const path = (id: string) => `/api/v1/tasks/${encodeURIComponent(id)}`;
const DEFAULT_PAGE_SIZE = 20;

export const taskService = {
  /** One page of tasks; the query (taskListQuery) carries the search, filters and page. */
  async list(query?: URLSearchParams): Promise<TaskPage> {
    const text = query?.toString() ?? '';
    const answer = await apiClient.get<TaskPageWire>(`/api/v1/tasks${text ? `?${text}` : ''}`);
    return taskPageFromWire(answer, Number(query?.get('page_size') ?? DEFAULT_PAGE_SIZE));
  },

  async create(body: TaskCreateWire): Promise<Task> {
    return taskFromWire(await apiClient.post<TaskWire>('/api/v1/tasks', { ...body }));
  },

  async complete(id: string): Promise<Task> {
    return taskFromWire(await apiClient.post<TaskWire>(`${path(id)}/complete`, {}));
  },

  async reopen(id: string): Promise<Task> {
    return taskFromWire(await apiClient.post<TaskWire>(`${path(id)}/reopen`, {}));
  },
};
