// The route table. Public pages and the workspace load as separate chunks, so the landing
// page and sign-in never download workspace code.
import { lazy, Suspense, type ReactNode } from 'react';
import { Navigate, Outlet, type RouteObject } from 'react-router-dom';
import type { PermissionKey } from '@/core/permissions';
import { FallbackRedirect, PublicOnly, RequireSession, SIGNED_IN_HOME } from '@/shell/guards';
import type { ScreenHandle } from '@/shell/screen-title';
import { ViewGate } from '@/shell/view-gate';

const LandingPage = lazy(() => import('@/shell/public/landing-page'));
const RegisterPage = lazy(() => import('@/shell/public/register-page'));
const WorkspaceLayout = lazy(() => import('@/shell/workspace/workspace-layout'));
const PlaceholderScreen = lazy(() => import('@/shell/placeholder-screen'));
const NotFoundScreen = lazy(() => import('@/shell/not-found-screen'));
const CustomerListScreen = lazy(() => import('@/features/customers/customer-list-screen'));
const CustomerDetailScreen = lazy(() => import('@/features/customers/customer-detail-screen'));
const AuditLogScreen = lazy(() => import('@/features/audit/audit-log-screen'));
const AuditEventScreen = lazy(() => import('@/features/audit/audit-event-screen'));

export interface WorkspaceScreen {
  /** Relative to `/app`. */
  path: string;
  /** The key a user needs to see the screen; without it the access-restricted state shows. */
  viewKey: PermissionKey;
  /** What the top bar calls the screen. */
  title: string;
  /** Until its domain ships it, a screen is a placeholder under its title. */
  screen?: ReactNode;
}

export const workspaceScreens: WorkspaceScreen[] = [
  { path: 'dashboard', viewKey: 'dashboard.view', title: 'Dashboard' },
  { path: 'inbox', viewKey: 'inbox.view', title: 'Inbox' },
  { path: 'inbox/:conversationId', viewKey: 'inbox.view', title: 'Inbox' },
  {
    path: 'customers',
    viewKey: 'customers.view',
    title: 'Customers',
    screen: <CustomerListScreen />,
  },
  {
    path: 'customers/:customerId',
    viewKey: 'customers.view',
    title: 'Customer detail',
    screen: <CustomerDetailScreen />,
  },
  { path: 'tasks', viewKey: 'tasks.read', title: 'Tasks' },
  { path: 'orders', viewKey: 'orders.view', title: 'Orders' },
  { path: 'orders/:orderId', viewKey: 'orders.view', title: 'Order detail' },
  { path: 'products', viewKey: 'products.view', title: 'Products' },
  { path: 'products/:productId', viewKey: 'products.view', title: 'Product detail' },
  { path: 'catalogues', viewKey: 'catalogues.view', title: 'Catalogues' },
  { path: 'catalogues/:catalogueId', viewKey: 'catalogues.view', title: 'Catalogue detail' },
  { path: 'broadcasts', viewKey: 'broadcasts.view', title: 'Broadcasts' },
  // Before the detail route, so "new" is never read as a broadcast id.
  { path: 'broadcasts/new', viewKey: 'broadcasts.create', title: 'New broadcast' },
  { path: 'broadcasts/:broadcastId', viewKey: 'broadcasts.view', title: 'Broadcast detail' },
  { path: 'tickets', viewKey: 'tickets.view', title: 'Tickets' },
  { path: 'tickets/:ticketId', viewKey: 'tickets.view', title: 'Ticket detail' },
  { path: 'automations', viewKey: 'automations.read', title: 'Automations' },
  { path: 'automations/:automationId', viewKey: 'automations.read', title: 'Automations' },
  { path: 'copilot', viewKey: 'copilot.use', title: 'AI Copilot' },
  { path: 'analytics', viewKey: 'analytics.view', title: 'Analytics' },
  { path: 'templates', viewKey: 'templates.view', title: 'Templates' },
  { path: 'segments', viewKey: 'segments.view', title: 'Segments' },
  { path: 'team', viewKey: 'team.view', title: 'Team' },
  { path: 'team/:memberId', viewKey: 'team.view', title: 'Member detail' },
  { path: 'roles', viewKey: 'roles.view', title: 'Roles' },
  { path: 'roles/:roleId', viewKey: 'roles.view', title: 'Role detail' },
  // Each section then checks its own key inside the settings screen.
  { path: 'settings/:section', viewKey: 'settings.view', title: 'Settings' },
  { path: 'audit', viewKey: 'audit.view', title: 'Audit log', screen: <AuditLogScreen /> },
  {
    path: 'audit/:eventId',
    viewKey: 'audit.view',
    title: 'Audit event',
    screen: <AuditEventScreen />,
  },
];

const notFound: ScreenHandle = { title: 'Page not found' };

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
            <WorkspaceLayout />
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
                {screen ?? <PlaceholderScreen title={title} />}
              </ViewGate>
            ),
          })),
          { path: 'settings', element: <Navigate to="/app/settings/overview" replace /> },
          { path: '*', handle: notFound, element: <NotFoundScreen /> },
        ],
      },
      { path: '*', element: <FallbackRedirect /> },
    ],
  },
];
