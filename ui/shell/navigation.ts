// The workspace's navigation items: the sidebar's source and the command palette's.
import {
  BookOpen,
  Bot,
  ChartColumn,
  Inbox,
  LayoutDashboard,
  Megaphone,
  Package,
  Settings,
  ShoppingCart,
  SquareCheckBig,
  Ticket,
  UserCog,
  Users,
  Workflow,
  type LucideIcon,
} from 'lucide-react';
import type { PermissionKey } from '@/core/permissions';

export type NavGroup = 'Workspace' | 'Commerce' | 'Engagement' | 'Intelligence' | 'Administration';

export type NavItemId =
  | 'dashboard'
  | 'inbox'
  | 'customers'
  | 'tasks'
  | 'orders'
  | 'products'
  | 'catalogues'
  | 'broadcasts'
  | 'tickets'
  | 'automations'
  | 'copilot'
  | 'analytics'
  | 'team'
  | 'settings';

export interface NavItem {
  id: NavItemId;
  label: string;
  route: string;
  group: NavGroup;
  /** Shown in a key cap; the global keys that go there live in the workspace layout. */
  shortcut?: string;
  permission: PermissionKey;
  icon: LucideIcon;
}

export const NAV_ITEMS: readonly NavItem[] = [
  {
    id: 'dashboard',
    label: 'Dashboard',
    route: '/app/dashboard',
    group: 'Workspace',
    shortcut: 'Ctrl+1',
    permission: 'dashboard.view',
    icon: LayoutDashboard,
  },
  {
    id: 'inbox',
    label: 'Inbox',
    route: '/app/inbox',
    group: 'Workspace',
    shortcut: 'Ctrl+2',
    permission: 'inbox.view',
    icon: Inbox,
  },
  {
    id: 'customers',
    label: 'Customers',
    route: '/app/customers',
    group: 'Workspace',
    shortcut: 'Ctrl+3',
    permission: 'customers.view',
    icon: Users,
  },
  {
    id: 'tasks',
    label: 'Tasks',
    route: '/app/tasks',
    group: 'Workspace',
    permission: 'tasks.read',
    icon: SquareCheckBig,
  },
  {
    id: 'orders',
    label: 'Orders',
    route: '/app/orders',
    group: 'Commerce',
    shortcut: 'Ctrl+4',
    permission: 'orders.view',
    icon: ShoppingCart,
  },
  {
    id: 'products',
    label: 'Products',
    route: '/app/products',
    group: 'Commerce',
    permission: 'products.view',
    icon: Package,
  },
  {
    id: 'catalogues',
    label: 'Catalogues',
    route: '/app/catalogues',
    group: 'Commerce',
    permission: 'catalogues.view',
    icon: BookOpen,
  },
  {
    id: 'broadcasts',
    label: 'Broadcasts',
    route: '/app/broadcasts',
    group: 'Engagement',
    permission: 'broadcasts.view',
    icon: Megaphone,
  },
  {
    id: 'tickets',
    label: 'Tickets',
    route: '/app/tickets',
    group: 'Engagement',
    permission: 'tickets.view',
    icon: Ticket,
  },
  {
    id: 'automations',
    label: 'Automations',
    route: '/app/automations',
    group: 'Intelligence',
    permission: 'automations.read',
    icon: Workflow,
  },
  {
    id: 'copilot',
    label: 'AI Copilot',
    route: '/app/copilot',
    group: 'Intelligence',
    permission: 'copilot.use',
    icon: Bot,
  },
  {
    id: 'analytics',
    label: 'Analytics',
    route: '/app/analytics',
    group: 'Intelligence',
    permission: 'analytics.view',
    icon: ChartColumn,
  },
  {
    id: 'team',
    label: 'Team',
    route: '/app/team',
    group: 'Administration',
    permission: 'team.view',
    icon: UserCog,
  },
  {
    id: 'settings',
    label: 'Settings',
    route: '/app/settings',
    group: 'Administration',
    shortcut: 'Ctrl+,',
    permission: 'settings.view',
    icon: Settings,
  },
];

const startsWithRoute = (pathname: string, route: string) =>
  pathname === route || pathname.startsWith(`${route}/`);

// Screens without an item of their own light up the item they belong to.
const extraRoutes: Partial<Record<NavItemId, string>> = {
  team: '/app/roles',
  settings: '/app/audit',
};

export function isNavItemActive(item: NavItem, pathname: string): boolean {
  const extra = extraRoutes[item.id];
  return (
    startsWithRoute(pathname, item.route) || (extra ? startsWithRoute(pathname, extra) : false)
  );
}

export interface NavSection {
  group: NavGroup;
  items: NavItem[];
}

/** Consecutive items of one group form a section headed by the group's name. */
export function navSections(items: readonly NavItem[]): NavSection[] {
  const sections: NavSection[] = [];
  for (const item of items) {
    const last = sections.at(-1);
    if (last && last.group === item.group) last.items.push(item);
    else sections.push({ group: item.group, items: [item] });
  }
  return sections;
}
