// How the public pages hand a finished sign-in or registration to the router, which turns it
// into a session; the new session then moves the page into the workspace.
import { createContext, useContext } from 'react';
import type { Session } from '@/core/session';

export interface EmailSignInSubmission {
  method: 'email';
  email: string;
  password: string;
  organizationSlug: string;
  rememberMe: boolean;
}

/** Email and password is the only sign-in method today. */
export type SignInSubmission = EmailSignInSubmission;

export interface AuthHandoff {
  /** Rejects with the failure; the store's `authError` already holds its message. */
  submitSignIn(submission: SignInSubmission): Promise<void>;
  completeRegistration(session: Session): void;
}

export const AuthHandoffContext = createContext<AuthHandoff | null>(null);

export function useAuthHandoff(): AuthHandoff {
  const handoff = useContext(AuthHandoffContext);
  if (!handoff) throw new Error('useAuthHandoff is used outside the public routes');
  return handoff;
}
