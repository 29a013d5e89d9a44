// What the copilot adds to the workspace: its screen and its sidebar entry.
import { Bot } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const CopilotScreen = lazy(() => import('@/features/copilot/copilot-screen'));

export const copilotScreens: WorkspaceScreen[] = [
  { path: 'copilot', viewKey: 'copilot.use', title: 'AI Copilot', screen: <CopilotScreen /> },
];

export const copilotNavItem: NavItem = {
  id: 'copilot',
  label: 'AI Copilot',
  route: '/app/copilot',
  group: 'Intelligence',
  permission: 'copilot.use',
  icon: Bot,
};
