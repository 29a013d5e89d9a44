// A plain frame around the workspace screens until the full layout with its sidebar, top bar
// and panels takes its place as the element of `/app`.
import { Suspense } from 'react';
import { Outlet, useNavigate } from 'react-router-dom';
import { useAppStore } from '@/core/store';
import { SIGN_IN_PATH } from '@/shell/guards';

export default function WorkspaceFrame() {
  const session = useAppStore((state) => state.session);
  const isShowingCachedData = useAppStore((state) => state.isShowingCachedData);
  const logout = useAppStore((state) => state.logout);
  const navigate = useNavigate();

  const signOut = async () => {
    await logout();
    navigate(SIGN_IN_PATH, { replace: true });
  };

  return (
    <div className="flex min-h-screen flex-col">
      {isShowingCachedData && (
        <div role="status" aria-live="polite" className="px-4 py-1 text-xs">
          You're offline — showing cached data
        </div>
      )}
      <header className="flex items-center justify-between border-b px-6 py-3">
        <span className="font-semibold">{session?.organization.name}</span>
        <div className="flex items-center gap-3 text-sm">
          <span>
            {session?.user.name} · {session?.user.role}
          </span>
          <button type="button" className="rounded border px-3 py-1" onClick={() => void signOut()}>
            Log out
          </button>
        </div>
      </header>
      <main className="flex-1">
        <Suspense fallback={null}>
          <Outlet />
        </Suspense>
      </main>
    </div>
  );
}
