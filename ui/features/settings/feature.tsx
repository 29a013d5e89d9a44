// What the settings domain adds to the workspace: the Settings screen and its sidebar entry.
import { Settings } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const SettingsScreen = lazy(() => import('@/features/settings/settings-screen'));

export const settingsScreens: WorkspaceScreen[] = [
  // Each section then checks its own key inside the screen.
  {
    path: 'settings/:section',
    viewKey: 'settings.view',
    title: 'Settings',
    screen: <SettingsScreen />,
  },
];

export const settingsNavItem: NavItem = {
  id: 'settings',
  label: 'Settings',
  route: '/app/settings',
  group: 'Administration',
  shortcut: 'Ctrl+,',
  permission: 'settings.view',
  icon: Settings,
  alsoActiveOn: ['/app/audit'],
};
