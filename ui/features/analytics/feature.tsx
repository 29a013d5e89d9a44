// What analytics adds to the workspace: its screen and sidebar entry.
import { ChartColumn } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const AnalyticsScreen = lazy(() => import('@/features/analytics/analytics-screen'));

export const analyticsScreens: WorkspaceScreen[] = [
  { path: 'analytics', viewKey: 'analytics.view', title: 'Analytics', screen: <AnalyticsScreen /> },
];

export const analyticsNavItem: NavItem = {
  id: 'analytics',
  label: 'Analytics',
  route: '/app/analytics',
  group: 'Intelligence',
  permission: 'analytics.view',
  icon: ChartColumn,
};
