// What the customer domain adds to the workspace: its screens and its sidebar entry.
import { Users } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const CustomerListScreen = lazy(() => import('@/features/customers/customer-list-screen'));
const CustomerDetailScreen = lazy(() => import('@/features/customers/customer-detail-screen'));

export const customerScreens: WorkspaceScreen[] = [
  {
    path: 'customers',
    viewKey: 'customers.view',
    title: 'Customers',
    screen: <CustomerListScreen />,
  },
  {
    path: 'customers/:customerId',
    viewKey: 'customers.view',
    title: 'Customer detail',
    screen: <CustomerDetailScreen />,
  },
];

export const customersNavItem: NavItem = {
  id: 'customers',
  label: 'Customers',
  route: '/app/customers',
  group: 'Workspace',
  shortcut: 'Ctrl+3',
  permission: 'customers.view',
  icon: Users,
};
