// What the automation domain adds to the workspace: its screen, at both addresses, and its
// sidebar entry.
import { Workflow } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const AutomationsScreen = lazy(() => import('@/features/automations/automations-screen'));

export const automationScreens: WorkspaceScreen[] = [
  {
    path: 'automations',
    viewKey: 'automations.read',
    title: 'Automations',
    screen: <AutomationsScreen />,
  },
  {
    path: 'automations/:automationId',
    viewKey: 'automations.read',
    title: 'Automations',
    screen: <AutomationsScreen />,
  },
];

export const automationsNavItem: NavItem = {
  id: 'automations',
  label: 'Automations',
  route: '/app/automations',
  group: 'Intelligence',
  permission: 'automations.read',
  icon: Workflow,
};
