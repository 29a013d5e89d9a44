// The frame around every signed-in screen: sidebar, banners, top bar and the screen itself,
// with the notifications panel, toasts and the setup guide floating over them.
import { TooltipProvider } from '@/components/tooltip';
import { Suspense, useEffect, useState } from 'react';
import { Navigate, Outlet, useMatches } from 'react-router-dom';
import type { Session } from '@/core/session';
import { useAppStore } from '@/core/store';
import { useTeamDirectoryLoader } from '@/features/team/use-team-directory-loader';
import { SIGN_IN_PATH } from '@/shell/guards';
import { screenTitle } from '@/shell/screen-title';
import { SchemeProvider } from '@/shell/theme/scheme-provider';
import { NotificationsPanel } from '@/shell/workspace/notifications-panel';
import { OfflineBanner } from '@/shell/workspace/offline-banner';
import { SetupGuide } from '@/shell/workspace/setup-guide';
import { markSetupGuideShown, setupGuideDue } from '@/shell/workspace/setup-steps';
import { Sidebar } from '@/shell/workspace/sidebar';
import { ToastHost } from '@/shell/workspace/toast-host';
import { TopBar } from '@/shell/workspace/top-bar';
import { useGlobalKeys } from '@/shell/workspace/use-global-keys';

export default function WorkspaceLayout() {
  const session = useAppStore((state) => state.session);
  if (!session) return <Navigate to={SIGN_IN_PATH} replace />;
  return (
    <SchemeProvider>
      <TooltipProvider delayDuration={400}>
        <Workspace session={session} />
      </TooltipProvider>
    </SchemeProvider>
  );
}

/** What the whole workspace needs as soon as it opens. */
function useWorkspaceData() {
  const hydrateNotifications = useAppStore((state) => state.hydrateNotifications);
  useEffect(() => {
    hydrateNotifications();
  }, [hydrateNotifications]);
  // The organization's roles decide the permission checks from here on, and its members fill
  // every assignee name and picker.
  useTeamDirectoryLoader();
}

function Workspace({ session }: { session: Session }) {
  const title = screenTitle(useMatches());
  const [guideOpen, setGuideOpen] = useState(() => setupGuideDue(session.method));

  useWorkspaceData();
  useGlobalKeys();
  useEffect(() => {
    if (guideOpen) markSetupGuideShown();
  }, [guideOpen]);

  return (
    <div className="flex h-screen overflow-hidden bg-canvas text-fg">
      <a
        href="#workspace-main"
        onClick={(event) => {
          // The address holds the route: move the focus without touching it.
          event.preventDefault();
          document.getElementById('workspace-main')?.focus();
        }}
        className="focus-ring sr-only z-toast rounded-md bg-raised px-3 py-2 text-sm font-medium text-fg-primary shadow-md focus:not-sr-only focus:fixed focus:left-3 focus:top-3"
      >
        Skip to main content
      </a>
      <Sidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        <OfflineBanner />
        <TopBar session={session} title={title} />
        <main
          id="workspace-main"
          tabIndex={-1}
          aria-label={`${title} workspace`}
          className="min-h-0 flex-1 overflow-hidden bg-canvas outline-none"
        >
          <Suspense fallback={null}>
            <Outlet />
          </Suspense>
        </main>
      </div>
      <NotificationsPanel />
      {/* The command palette mounts here, beside the other floating layers. */}
      <ToastHost />
      {guideOpen ? (
        <SetupGuide
          organizationName={session.organization.name}
          onClose={() => setGuideOpen(false)}
        />
      ) : null}
    </div>
  );
}
