// Session state and the actions that sign in, restore, and sign out.
import { onSessionExpired } from '@/core/api-client';
import * as auth from '@/core/auth-service';
import {
  authFailureMessage,
  expiredSessionMessage,
  type EmailCredentials,
  type Session,
} from '@/core/session';
import { defineSlice, resetToSignedOut } from '@/core/store-kit';

export interface SessionState {
  session: Session | null;
  isAuthenticating: boolean;
  isRestoringSession: boolean;
  /** The user-facing reason the last sign-in failed. */
  authError: string | null;
}

export interface SessionActions {
  loginWithEmail(credentials: EmailCredentials): Promise<Session>;
  setSession(session: Session): void;
  /** Resolves whether a session came back through the refresh cookie. */
  restoreSession(): Promise<boolean>;
  clearAuthError(): void;
  /**
   * Reads the signed-in user again, so a role or permission change made since (by them or by
   * someone else) reaches every check without signing out. Quiet on failure: the API client
   * ends a session the service no longer accepts, and anything else keeps what is held.
   */
  refreshSession(): Promise<void>;
  logout(): Promise<void>;
  logoutAll(): Promise<void>;
}

export type SessionSlice = SessionState & SessionActions;

/** Whether two reads of one session grant the same: unchanged, nothing needs to re-render. */
function sameAccess(a: Session, b: Session): boolean {
  return (
    a.user.role === b.user.role &&
    a.user.name === b.user.name &&
    a.roleId === b.roleId &&
    a.membershipId === b.membershipId &&
    a.permissions.length === b.permissions.length &&
    a.permissions.every((key, index) => key === b.permissions[index])
  );
}

export const initialSessionState = (): SessionState => ({
  session: null,
  isAuthenticating: false,
  isRestoringSession: false,
  authError: null,
});

export const sessionSlice = defineSlice<SessionSlice>({
  name: 'session',
  signedOut: initialSessionState,
  create: (set, get) => {
    // The API client ends a session it could not renew; the sign-in page then says why.
    onSessionExpired((reason) => {
      resetToSignedOut();
      set({ authError: expiredSessionMessage(reason) });
    });
    return {
      ...initialSessionState(),

      loginWithEmail: async (credentials) => {
        set({ isAuthenticating: true, authError: null });
        try {
          const session = await auth.signInWithEmail(credentials);
          set({ session, isAuthenticating: false, authError: null });
          return session;
        } catch (error) {
          set({ isAuthenticating: false, authError: authFailureMessage(error) });
          throw error;
        }
      },

      setSession: (session) => set({ session, isAuthenticating: false, authError: null }),

      restoreSession: async () => {
        // One refresh at a time: the cookie rotates on use, so a second one would race it.
        if (get().isRestoringSession) return false;
        set({ isRestoringSession: true });
        const session = await auth.tryRestore();
        if (session) {
          set({ session, isRestoringSession: false, authError: null });
          return true;
        }
        set({ isRestoringSession: false });
        return false;
      },

      clearAuthError: () => set({ authError: null }),

      refreshSession: async () => {
        const held = get().session;
        if (!held) return;
        let read: Session;
        try {
          read = await auth.readSession();
        } catch {
          return;
        }
        // A sign-out or another sign-in while the answer was on its way wins.
        const current = get().session;
        if (current !== held || read.id !== held.id) return;
        // The same session, so when it began stays; only what the membership grants moves.
        const next: Session = { ...read, authenticatedAt: held.authenticatedAt };
        if (sameAccess(held, next)) return;
        set({ session: next });
      },

      logout: async () => {
        await auth.signOut();
        resetToSignedOut();
      },

      logoutAll: async () => {
        await auth.signOutEverywhere();
        resetToSignedOut();
      },
    };
  },
});
