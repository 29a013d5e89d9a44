// The sidebar's items, in their order: one line per feature (or placeholder) that has one.
import type { NavItem } from '@/core/workspace';
import { analyticsNavItem } from '@/features/analytics/feature';
import { automationsNavItem } from '@/features/automations/feature';
import { cataloguesNavItem } from '@/features/catalogues/feature';
import { copilotNavItem } from '@/features/copilot/feature';
import { customersNavItem } from '@/features/customers/feature';
import { dashboardNavItem } from '@/features/dashboard/feature';
import { inboxNavItem } from '@/features/inbox/feature';
import { ordersNavItem } from '@/features/orders/feature';
import { productsNavItem } from '@/features/products/feature';
import { settingsNavItem } from '@/features/settings/feature';
import { tasksNavItem } from '@/features/tasks/feature';
import { teamNavItem } from '@/features/team/feature';
import { ticketsNavItem } from '@/features/tickets/feature';
import { placeholderNav } from '@/app/placeholders';

export const NAV_ITEMS: readonly NavItem[] = [
  dashboardNavItem,
  inboxNavItem,
  customersNavItem,
  tasksNavItem,
  ordersNavItem,
  productsNavItem,
  cataloguesNavItem,
  placeholderNav.broadcasts,
  ticketsNavItem,
  automationsNavItem,
  copilotNavItem,
  analyticsNavItem,
  teamNavItem,
  settingsNavItem,
];
