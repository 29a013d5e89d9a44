// What the catalogue domain adds to the workspace: its screens and its sidebar entry.
import { BookOpen } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const CatalogueListScreen = lazy(() => import('@/features/catalogues/catalogue-list-screen'));
const CatalogueDetailScreen = lazy(() => import('@/features/catalogues/catalogue-detail-screen'));

export const catalogueScreens: WorkspaceScreen[] = [
  {
    path: 'catalogues',
    viewKey: 'catalogues.view',
    title: 'Catalogues',
    screen: <CatalogueListScreen />,
  },
  {
    path: 'catalogues/:catalogueId',
    viewKey: 'catalogues.view',
    title: 'Catalogue detail',
    screen: <CatalogueDetailScreen />,
  },
];

export const cataloguesNavItem: NavItem = {
  id: 'catalogues',
  label: 'Catalogues',
  route: '/app/catalogues',
  group: 'Commerce',
  permission: 'catalogues.view',
  icon: BookOpen,
};
