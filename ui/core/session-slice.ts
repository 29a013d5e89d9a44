// Session state and the actions that sign in, restore, and sign out.
import type { StateCreator } from 'zustand';
import { onSessionExpired } from '@/core/api-client';
import * as auth from '@/core/auth-service';
import { resolveEffectiveRole, type Role } from '@/core/permissions';
import {
  authFailureMessage,
  expiredSessionMessage,
  type EmailCredentials,
  type Session,
} from '@/core/session';
import { signedOutState } from '@/core/sign-out';
import type { AppStore } from '@/core/store';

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
  logout(): Promise<void>;
  logoutAll(): Promise<void>;
  getCurrentUserRole(): Role | null;
}

export type SessionSlice = SessionState & SessionActions;

export const initialSessionState = (): SessionState => ({
  session: null,
  isAuthenticating: false,
  isRestoringSession: false,
  authError: null,
});

export const createSessionSlice: StateCreator<AppStore, [], [], SessionSlice> = (...a) => {
  // The API client ends a session it could not renew; the sign-in page then says why.
  const [set] = a;
  onSessionExpired((reason) =>
    set({ ...signedOutState(), authError: expiredSessionMessage(reason) }),
  );
  return sessionSlice(...a);
};

const sessionSlice: StateCreator<AppStore, [], [], SessionSlice> = (set, get) => ({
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

  logout: async () => {
    await auth.signOut();
    set(signedOutState());
  },

  logoutAll: async () => {
    await auth.signOutEverywhere();
    set(signedOutState());
  },

  getCurrentUserRole: () => {
    const { session, roles } = get();
    return resolveEffectiveRole(session, roles);
  },
});
