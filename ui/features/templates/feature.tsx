// What the template domain adds to the workspace: its screen. Templates have no sidebar entry of
// their own; broadcasts and the inbox reach them.
import { lazy } from 'react';
import type { WorkspaceScreen } from '@/core/workspace';

const TemplatesScreen = lazy(() => import('@/features/templates/templates-screen'));

export const templateScreens: WorkspaceScreen[] = [
  { path: 'templates', viewKey: 'templates.view', title: 'Templates', screen: <TemplatesScreen /> },
];
