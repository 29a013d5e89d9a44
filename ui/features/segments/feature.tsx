// What the segment domain adds to the workspace: its screen. Segments have no sidebar entry of
// their own; broadcasts reach them.
import { lazy } from 'react';
import type { WorkspaceScreen } from '@/core/workspace';

const SegmentsScreen = lazy(() => import('@/features/segments/segments-screen'));

export const segmentScreens: WorkspaceScreen[] = [
  { path: 'segments', viewKey: 'segments.view', title: 'Segments', screen: <SegmentsScreen /> },
];
