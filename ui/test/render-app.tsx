// Renders the application's routes at an address, in memory, the way the tests of the shell
// and of the screens inside it need them.
import { render } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router-dom';
import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/app/store';
import { routerFuture } from '@/app/router';
import { appRoutes } from '@/app/routes';
import { wanjiru } from '@/test/auth-fixtures';

export type TestRouter = ReturnType<typeof createMemoryRouter>;

export function renderAt(path: string): TestRouter {
  const router = createMemoryRouter(appRoutes, { initialEntries: [path], future: routerFuture });
  render(<RouterProvider router={router} future={{ v7_startTransition: true }} />);
  return router;
}

/** Signs Wanjiru in with the given permissions, as a restored session would. */
export function signInAs(permissions: string[] = ['dashboard.view', 'orders.view']): void {
  useAppStore.setState({ session: sessionFromMe({ ...wanjiru, permissions }) });
}

/** Starts a new application run, in which the setup guide is still due (tests say so). */
export function newApplicationRun(): void {
  window.sessionStorage.removeItem('og_shown');
}

/**
 * Loads the shell's lazily loaded screens ahead of the tests, so that the first wait of a file
 * does not also pay for transforming them.
 */
export async function preloadShellChunks(): Promise<void> {
  await Promise.all([
    import('@/shell/public/landing-page'),
    import('@/shell/public/register-page'),
    import('@/shell/workspace/workspace-layout'),
    import('@/shell/placeholder-screen'),
    import('@/shell/not-found-screen'),
  ]);
}
