// What the roles domain adds to the workspace: its two screens. Roles have no sidebar entry of
// their own; the Team item lights up on them.
import { lazy } from 'react';
import type { WorkspaceScreen } from '@/core/workspace';

const RolesScreen = lazy(() => import('@/features/roles/roles-screen'));
const RoleDetailScreen = lazy(() => import('@/features/roles/role-detail-screen'));

export const roleScreens: WorkspaceScreen[] = [
  { path: 'roles', viewKey: 'roles.view', title: 'Roles', screen: <RolesScreen /> },
  {
    path: 'roles/:roleId',
    viewKey: 'roles.view',
    title: 'Role detail',
    screen: <RoleDetailScreen />,
  },
];
