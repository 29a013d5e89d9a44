// What the order domain adds to the workspace: its screens and its sidebar entry.
import { ShoppingCart } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const OrderListScreen = lazy(() => import('@/features/orders/order-list-screen'));
const OrderDetailScreen = lazy(() => import('@/features/orders/order-detail-screen'));

export const orderScreens: WorkspaceScreen[] = [
  { path: 'orders', viewKey: 'orders.view', title: 'Orders', screen: <OrderListScreen /> },
  {
    path: 'orders/:orderId',
    viewKey: 'orders.view',
    title: 'Order detail',
    screen: <OrderDetailScreen />,
  },
];

export const ordersNavItem: NavItem = {
  id: 'orders',
  label: 'Orders',
  route: '/app/orders',
  group: 'Commerce',
  shortcut: 'Ctrl+4',
  permission: 'orders.view',
  icon: ShoppingCart,
};
