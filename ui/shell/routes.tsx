// The route table. Public pages and the workspace load as separate chunks, so the landing
// page and sign-in never download workspace code.
import { lazy, Suspense, type ReactNode } from 'react';
import { Navigate, Outlet, type RouteObject } from 'react-router-dom';
import type { PermissionKey } from '@/core/permissions';
import { FallbackRedirect, PublicOnly, RequireSession, SIGNED_IN_HOME } from '@/shell/guards';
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

const placeholder = (title: string) => <PlaceholderScreen title={title} />;

export interface WorkspaceScreen {
  /** Relative to `/app`. */
  path: string;
  /** The key a user needs to see the screen; without it the access-restricted state shows. */
  viewKey: PermissionKey;
  screen: ReactNode;
}

const automations = placeholder('Automations');

export const workspaceScreens: WorkspaceScreen[] = [
  { path: 'dashboard', viewKey: 'dashboard.view', screen: placeholder('Dashboard') },
  { path: 'inbox', viewKey: 'inbox.view', screen: placeholder('Inbox') },
  { path: 'inbox/:conversationId', viewKey: 'inbox.view', screen: placeholder('Inbox') },
  { path: 'customers', viewKey: 'customers.view', screen: <CustomerListScreen /> },
  { path: 'customers/:customerId', viewKey: 'customers.view', screen: <CustomerDetailScreen /> },
  { path: 'tasks', viewKey: 'tasks.read', screen: placeholder('Tasks') },
  { path: 'orders', viewKey: 'orders.view', screen: placeholder('Orders') },
  { path: 'orders/:orderId', viewKey: 'orders.view', screen: placeholder('Order detail') },
  { path: 'products', viewKey: 'products.view', screen: placeholder('Products') },
  { path: 'products/:productId', viewKey: 'products.view', screen: placeholder('Product detail') },
  { path: 'catalogues', viewKey: 'catalogues.view', screen: placeholder('Catalogues') },
  {
    path: 'catalogues/:catalogueId',
    viewKey: 'catalogues.view',
    screen: placeholder('Catalogue detail'),
  },
  { path: 'broadcasts', viewKey: 'broadcasts.view', screen: placeholder('Broadcasts') },
  // Before the detail route, so "new" is never read as a broadcast id.
  { path: 'broadcasts/new', viewKey: 'broadcasts.create', screen: placeholder('New broadcast') },
  {
    path: 'broadcasts/:broadcastId',
    viewKey: 'broadcasts.view',
    screen: placeholder('Broadcast detail'),
  },
  { path: 'tickets', viewKey: 'tickets.view', screen: placeholder('Tickets') },
  { path: 'tickets/:ticketId', viewKey: 'tickets.view', screen: placeholder('Ticket detail') },
  { path: 'automations', viewKey: 'automations.read', screen: automations },
  { path: 'automations/:automationId', viewKey: 'automations.read', screen: automations },
  { path: 'copilot', viewKey: 'copilot.use', screen: placeholder('AI Copilot') },
  { path: 'analytics', viewKey: 'analytics.view', screen: placeholder('Analytics') },
  { path: 'templates', viewKey: 'templates.view', screen: placeholder('Templates') },
  { path: 'segments', viewKey: 'segments.view', screen: placeholder('Segments') },
  { path: 'team', viewKey: 'team.view', screen: placeholder('Team') },
  { path: 'team/:memberId', viewKey: 'team.view', screen: placeholder('Member detail') },
  { path: 'roles', viewKey: 'roles.view', screen: placeholder('Roles') },
  { path: 'roles/:roleId', viewKey: 'roles.view', screen: placeholder('Role detail') },
  // Each section then checks its own key inside the settings screen.
  { path: 'settings/:section', viewKey: 'settings.view', screen: placeholder('Settings') },
  { path: 'audit', viewKey: 'audit.view', screen: <AuditLogScreen /> },
  { path: 'audit/:eventId', viewKey: 'audit.view', screen: <AuditEventScreen /> },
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
          ...workspaceScreens.map(({ path, viewKey, screen }) => ({
            path,
            // Keyed by route, so each screen judges the user's permissions when it is shown.
            element: (
              <ViewGate key={path} permission={viewKey}>
                {screen}
              </ViewGate>
            ),
          })),
          { path: 'settings', element: <Navigate to="/app/settings/overview" replace /> },
          { path: '*', element: <NotFoundScreen /> },
        ],
      },
      { path: '*', element: <FallbackRedirect /> },
    ],
  },
];
