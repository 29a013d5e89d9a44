// What the tasks domain adds to the workspace: its screen and its sidebar entry.
import { SquareCheckBig } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const TasksScreen = lazy(() => import('@/features/tasks/tasks-screen'));

export const taskScreens: WorkspaceScreen[] = [
  { path: 'tasks', viewKey: 'tasks.read', title: 'Tasks', screen: <TasksScreen /> },
];

export const tasksNavItem: NavItem = {
  id: 'tasks',
  label: 'Tasks',
  route: '/app/tasks',
  group: 'Workspace',
  permission: 'tasks.read',
  icon: SquareCheckBig,
};
