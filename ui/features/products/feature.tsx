// What the product domain adds to the workspace: its screens and its sidebar entry.
import { Package } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const ProductListScreen = lazy(() => import('@/features/products/product-list-screen'));
const ProductDetailScreen = lazy(() => import('@/features/products/product-detail-screen'));

export const productScreens: WorkspaceScreen[] = [
  { path: 'products', viewKey: 'products.view', title: 'Products', screen: <ProductListScreen /> },
  {
    path: 'products/:productId',
    viewKey: 'products.view',
    title: 'Product detail',
    screen: <ProductDetailScreen />,
  },
];

export const productsNavItem: NavItem = {
  id: 'products',
  label: 'Products',
  route: '/app/products',
  group: 'Commerce',
  permission: 'products.view',
  icon: Package,
};
