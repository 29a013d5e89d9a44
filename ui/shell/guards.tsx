// Route guards. Every redirect replaces the current history entry, so Back never returns to
// a page that would only redirect again.
import { useMemo, type ReactNode } from 'react';
import { Navigate } from 'react-router-dom';
import { useCoreStore } from '@/core/core-store';
import { AuthHandoffContext, type AuthHandoff } from '@/shell/auth-handoff';

export const SIGNED_IN_HOME = '/app/dashboard';
export const SIGN_IN_PATH = '/login';

const useSignedIn = () => useCoreStore((state) => state.session !== null);

/** The workspace: signed-out visitors are sent to sign in. */
export function RequireSession({ children }: { children: ReactNode }) {
  if (!useSignedIn()) return <Navigate to={SIGN_IN_PATH} replace />;
  return children;
}

/** The public pages: a session sends the user to the dashboard, including right after sign-in. */
export function PublicOnly({ children }: { children: ReactNode }) {
  const signedIn = useSignedIn();
  const loginWithEmail = useCoreStore((state) => state.loginWithEmail);
  const setSession = useCoreStore((state) => state.setSession);
  const handoff = useMemo<AuthHandoff>(
    () => ({
      submitSignIn: async ({ email, password, organizationSlug, rememberMe }) => {
        await loginWithEmail({ email, password, organizationSlug, rememberMe });
      },
      completeRegistration: setSession,
    }),
    [loginWithEmail, setSession],
  );
  if (signedIn) return <Navigate to={SIGNED_IN_HOME} replace />;
  return <AuthHandoffContext.Provider value={handoff}>{children}</AuthHandoffContext.Provider>;
}

/** Addresses the table does not know, outside the workspace. */
export function FallbackRedirect() {
  return <Navigate to={useSignedIn() ? SIGNED_IN_HOME : SIGN_IN_PATH} replace />;
}
