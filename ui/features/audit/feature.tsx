// What the audit domain adds to the workspace: its two screens, reached from Settings.
import { lazy } from 'react';
import type { WorkspaceScreen } from '@/core/workspace';

const AuditLogScreen = lazy(() => import('@/features/audit/audit-log-screen'));
const AuditEventScreen = lazy(() => import('@/features/audit/audit-event-screen'));

export const auditScreens: WorkspaceScreen[] = [
  { path: 'audit', viewKey: 'audit.view', title: 'Audit log', screen: <AuditLogScreen /> },
  {
    path: 'audit/:eventId',
    viewKey: 'audit.view',
    title: 'Audit event',
    screen: <AuditEventScreen />,
  },
];
