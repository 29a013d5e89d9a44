// Screens and sidebar items of the domains still to come. Each domain, when it lands, moves
// its entries into its own feature folder and the lists in `ui/app` name those instead.
import { ChartColumn, LayoutDashboard, Megaphone, Settings, Workflow } from 'lucide-react';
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
  placeholder('automations', 'automations.read', 'Automations'),
  placeholder('automations/:automationId', 'automations.read', 'Automations'),
  placeholder('analytics', 'analytics.view', 'Analytics'),
  placeholder('segments', 'segments.view', 'Segments'),
  placeholder('roles', 'roles.view', 'Roles'),
  placeholder('roles/:roleId', 'roles.view', 'Role detail'),
  // Each section then checks its own key inside the settings screen.
  placeholder('settings/:section', 'settings.view', 'Settings'),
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
  automations: {
    id: 'automations',
    label: 'Automations',
    route: '/app/automations',
    group: 'Intelligence',
    permission: 'automations.read',
    icon: Workflow,
  },
  analytics: {
    id: 'analytics',
    label: 'Analytics',
    route: '/app/analytics',
    group: 'Intelligence',
    permission: 'analytics.view',
    icon: ChartColumn,
  },
  settings: {
    id: 'settings',
    label: 'Settings',
    route: '/app/settings',
    group: 'Administration',
    shortcut: 'Ctrl+,',
    permission: 'settings.view',
    icon: Settings,
    alsoActiveOn: ['/app/audit'],
  },
} satisfies Record<string, NavItem>;
