// The frame around every signed-in screen: sidebar, banners, top bar and the screen itself,
// with the notifications panel, toasts and the setup guide floating over them.
import { TooltipProvider } from '@/components/tooltip';
import { Suspense, useEffect, useState, type ReactNode } from 'react';
import { Navigate, Outlet, useMatches } from 'react-router-dom';
import { useCoreStore } from '@/core/core-store';
import type { Session } from '@/core/session';
import type { NavItem, ScreenHandle } from '@/core/workspace';
import { SIGN_IN_PATH } from '@/shell/guards';
import { SchemeProvider } from '@/components/theme/scheme-provider';
import { CommandPalette } from '@/shell/palette/command-palette';
import { searchService } from '@/shell/palette/service-search';
import type { SearchRecord } from '@/core/ui-slice';
import { NotificationsPanel } from '@/shell/workspace/notifications-panel';
import { OfflineBanner } from '@/shell/workspace/offline-banner';
import { SetupGuide } from '@/shell/workspace/setup-guide';
import { markSetupGuideShown, setupGuideDue } from '@/shell/workspace/setup-steps';
import { Sidebar } from '@/shell/workspace/sidebar';
import { ToastHost } from '@/shell/workspace/toast-host';
import { TopBar } from '@/shell/workspace/top-bar';
import { useGlobalKeys } from '@/shell/workspace/use-global-keys';

interface WorkspaceProps {
  /** The sidebar's items, as the features declare them. */
  navItems: readonly NavItem[];
  /** The records the palette searches, as the store holds them now. */
  searchIndex?: () => readonly SearchRecord[];
  /** Drawn inside the signed-in frame only: the loaders that run when the workspace opens. */
  children?: ReactNode;
}

export default function WorkspaceLayout(props: WorkspaceProps) {
  const session = useCoreStore((state) => state.session);
  if (!session) return <Navigate to={SIGN_IN_PATH} replace />;
  return (
    <SchemeProvider>
      <TooltipProvider delayDuration={400}>
        <Workspace session={session} {...props} />
      </TooltipProvider>
    </SchemeProvider>
  );
}

/** The title the shown route declares; the innermost route that has one names the screen. */
function useScreenTitle(): string {
  const matches = useMatches();
  for (const match of [...matches].reverse()) {
    const handle = match.handle as Partial<ScreenHandle> | undefined;
    if (handle?.title) return handle.title;
  }
  return 'Workspace';
}

const nothingHeld = (): readonly SearchRecord[] => [];

function Workspace({
  session,
  navItems,
  searchIndex = nothingHeld,
  children,
}: WorkspaceProps & { session: Session }) {
  const title = useScreenTitle();
  const [guideOpen, setGuideOpen] = useState(() => setupGuideDue(session.method));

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
      {children}
      <Sidebar items={navItems} />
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
      <CommandPalette navItems={navItems} searchIndex={searchIndex} remoteSearch={searchService} />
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
