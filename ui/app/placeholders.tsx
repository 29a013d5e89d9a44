// Screens and sidebar items of the domains still to come. Each domain, when it lands, moves
// its entries into its own feature folder and the lists in `ui/app` name those instead.
import { Megaphone } from 'lucide-react';
import { lazy } from 'react';
import type { PermissionKey } from '@/core/permissions';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const PlaceholderScreen = lazy(() => import('@/shell/placeholder-screen'));

function placeholder(path: string, viewKey: PermissionKey, title: string): WorkspaceScreen {
  return { path, viewKey, title, screen: <PlaceholderScreen title={title} /> };
}

export const placeholderScreens: WorkspaceScreen[] = [
  placeholder('broadcasts', 'broadcasts.view', 'Broadcasts'),
  // Before the detail route, so "new" is never read as a broadcast id.
  placeholder('broadcasts/new', 'broadcasts.create', 'New broadcast'),
  placeholder('broadcasts/:broadcastId', 'broadcasts.view', 'Broadcast detail'),
];

export const placeholderNav = {
  broadcasts: {
    id: 'broadcasts',
    label: 'Broadcasts',
    route: '/app/broadcasts',
    group: 'Engagement',
    permission: 'broadcasts.view',
    icon: Megaphone,
  },
} satisfies Record<string, NavItem>;
