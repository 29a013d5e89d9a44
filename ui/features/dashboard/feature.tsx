// What the dashboard adds to the workspace: the landing screen and the first sidebar entry.
import { LayoutDashboard } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const DashboardScreen = lazy(() => import('@/features/dashboard/dashboard-screen'));

export const dashboardScreens: WorkspaceScreen[] = [
  { path: 'dashboard', viewKey: 'dashboard.view', title: 'Dashboard', screen: <DashboardScreen /> },
];

export const dashboardNavItem: NavItem = {
  id: 'dashboard',
  label: 'Dashboard',
  route: '/app/dashboard',
  group: 'Workspace',
  shortcut: 'Ctrl+1',
  permission: 'dashboard.view',
  icon: LayoutDashboard,
};
