// The route table: the public pages, then the workspace with every feature's screens. Public
// pages and the workspace load as separate chunks, so sign-in never downloads workspace code.
import { lazy, Suspense } from 'react';
import { Navigate, Outlet, type RouteObject } from 'react-router-dom';
import { placeholderScreens } from '@/app/placeholders';
import { heldSearchIndex } from '@/app/search-sources';
import { NAV_ITEMS } from '@/app/sidebar';
import { WorkspaceLoaders } from '@/app/workspace-loaders';
import type { ScreenHandle, WorkspaceScreen } from '@/core/workspace';
import { analyticsScreens } from '@/features/analytics/feature';
import { auditScreens } from '@/features/audit/feature';
import { automationScreens } from '@/features/automations/feature';
import { catalogueScreens } from '@/features/catalogues/feature';
import { copilotScreens } from '@/features/copilot/feature';
import { customerScreens } from '@/features/customers/feature';
import { dashboardScreens } from '@/features/dashboard/feature';
import { inboxScreens } from '@/features/inbox/feature';
import { orderScreens } from '@/features/orders/feature';
import { productScreens } from '@/features/products/feature';
import { segmentScreens } from '@/features/segments/feature';
import { settingsScreens } from '@/features/settings/feature';
import { roleScreens } from '@/features/roles/feature';
import { taskScreens } from '@/features/tasks/feature';
import { INVITATION_PATH, InvitationPage, teamScreens } from '@/features/team/feature';
import { templateScreens } from '@/features/templates/feature';
import { ticketScreens } from '@/features/tickets/feature';
import { FallbackRedirect, PublicOnly, RequireSession, SIGNED_IN_HOME } from '@/shell/guards';
import { ViewGate } from '@/shell/view-gate';

const LandingPage = lazy(() => import('@/shell/public/landing-page'));
const RegisterPage = lazy(() => import('@/shell/public/register-page'));
const WorkspaceLayout = lazy(() => import('@/shell/workspace/workspace-layout'));
const NotFoundScreen = lazy(() => import('@/shell/not-found-screen'));

/** Every workspace screen: one line per feature, then the domains still to come. */
export const workspaceScreens: WorkspaceScreen[] = [
  ...inboxScreens,
  ...customerScreens,
  ...taskScreens,
  ...auditScreens,
  ...ticketScreens,
  ...orderScreens,
  ...productScreens,
  ...catalogueScreens,
  ...copilotScreens,
  ...templateScreens,
  ...segmentScreens,
  ...automationScreens,
  ...settingsScreens,
  ...roleScreens,
  ...teamScreens,
  ...dashboardScreens,
  ...analyticsScreens,
  ...placeholderScreens,
];

function RouteChunks() {
  return (
    <Suspense fallback={null}>
      <Outlet />
    </Suspense>
  );
}

export const appRoutes: RouteObject[] = [
  {
    element: <RouteChunks />,
    children: [
      {
        path: '/',
        element: (
          <PublicOnly>
            <LandingPage />
          </PublicOnly>
        ),
      },
      {
        path: '/login',
        element: (
          <PublicOnly>
            <LandingPage signIn />
          </PublicOnly>
        ),
      },
      {
        path: '/register',
        element: (
          <PublicOnly>
            <RegisterPage />
          </PublicOnly>
        ),
      },
      // An invitation link works whoever is signed in here: it is for the person it names.
      { path: INVITATION_PATH, element: <InvitationPage /> },
      {
        path: '/notifications',
        element: (
          <PublicOnly>
            <LandingPage />
          </PublicOnly>
        ),
      },
      {
        path: '/download',
        element: (
          <PublicOnly>
            <LandingPage />
          </PublicOnly>
        ),
      },
      {
        path: '/app',
        element: (
          <RequireSession>
            <WorkspaceLayout navItems={NAV_ITEMS} searchIndex={heldSearchIndex}>
              <WorkspaceLoaders />
            </WorkspaceLayout>
          </RequireSession>
        ),
        children: [
          { index: true, element: <Navigate to={SIGNED_IN_HOME} replace /> },
          ...workspaceScreens.map(({ path, viewKey, title, screen }) => ({
            path,
            handle: { title } satisfies ScreenHandle,
            // Keyed by route, so each screen judges the user's permissions when it is shown.
            element: (
              <ViewGate key={path} permission={viewKey}>
                {screen}
              </ViewGate>
            ),
          })),
          { path: 'settings', element: <Navigate to="/app/settings/overview" replace /> },
          {
            path: '*',
            handle: { title: 'Page not found' } satisfies ScreenHandle,
            element: <NotFoundScreen />,
          },
        ],
      },
      { path: '*', element: <FallbackRedirect /> },
    ],
  },
];
