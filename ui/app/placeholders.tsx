// Screens and sidebar items of the domains still to come. Each domain, when it lands, moves
// its entries into its own feature folder and the lists in `ui/app` name those instead.
import { ChartColumn, LayoutDashboard, Megaphone } from 'lucide-react';
import { lazy } from 'react';
import type { PermissionKey } from '@/core/permissions';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const PlaceholderScreen = lazy(() => import('@/shell/placeholder-screen'));

function placeholder(path: string, viewKey: PermissionKey, title: string): WorkspaceScreen {
  return { path, viewKey, title, screen: <PlaceholderScreen title={title} /> };
}

export const placeholderScreens: WorkspaceScreen[] = [
  placeholder('dashboard', 'dashboard.view', 'Dashboard'),
  placeholder('broadcasts', 'broadcasts.view', 'Broadcasts'),
  // Before the detail route, so "new" is never read as a broadcast id.
  placeholder('broadcasts/new', 'broadcasts.create', 'New broadcast'),
  placeholder('broadcasts/:broadcastId', 'broadcasts.view', 'Broadcast detail'),
  placeholder('analytics', 'analytics.view', 'Analytics'),
];

export const placeholderNav = {
  dashboard: {
    id: 'dashboard',
    label: 'Dashboard',
    route: '/app/dashboard',
    group: 'Workspace',
    shortcut: 'Ctrl+1',
    permission: 'dashboard.view',
    icon: LayoutDashboard,
  },
  broadcasts: {
    id: 'broadcasts',
    label: 'Broadcasts',
    route: '/app/broadcasts',
    group: 'Engagement',
    permission: 'broadcasts.view',
    icon: Megaphone,
  },
  analytics: {
    id: 'analytics',
    label: 'Analytics',
    route: '/app/analytics',
    group: 'Intelligence',
    permission: 'analytics.view',
    icon: ChartColumn,
  },
} satisfies Record<string, NavItem>;
