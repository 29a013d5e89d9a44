// Stateless calls to the service's authentication endpoints. The store's session actions
// wrap them; registration is the one screen-level caller.
import {
  apiClient,
  clearAccessToken,
  refreshAccessToken,
  setAccessToken,
  type TokenAnswer,
} from '@/core/api-client';
import {
  sessionFromMe,
  sessionFromRegistration,
  type EmailCredentials,
  type MeResponse,
  type RegisterResponse,
  type RegistrationInput,
  type Session,
} from '@/core/session';

/** Reads the user behind the token just set; a token whose user can't be read is dropped. */
async function currentSession(): Promise<Session> {
  try {
    return sessionFromMe(await apiClient.get<MeResponse>('/api/v1/auth/me'));
  } catch (error) {
    clearAccessToken();
    throw error;
  }
}

/** The signed-in user as the service sees them now: their membership, role and keys. */
export async function readSession(): Promise<Session> {
  return sessionFromMe(await apiClient.get<MeResponse>('/api/v1/auth/me'));
}

export async function signInWithEmail(credentials: EmailCredentials): Promise<Session> {
  const answer = await apiClient.post<TokenAnswer>(
    '/api/v1/auth/login',
    {
      email: credentials.email,
      password: credentials.password,
      organization_slug: credentials.organizationSlug,
      remember_me: credentials.rememberMe,
    },
    { skipAuth: true },
  );
  // Set before `me` so that call already carries it.
  setAccessToken(answer.access_token, answer.expires_in);
  return currentSession();
}

/** A session begun by another answer that carried a token (joining through an invitation). */
export async function signInWithToken(answer: TokenAnswer): Promise<Session> {
  setAccessToken(answer.access_token, answer.expires_in);
  return currentSession();
}

/** Trades the refresh cookie for a new access token and the user it belongs to. */
export async function refresh(): Promise<Session> {
  // The same exchange the renewal uses, so a restore never races a renewal for the cookie.
  await refreshAccessToken();
  return currentSession();
}

/** A refresh whose failure just means there is no session to restore. */
export async function tryRestore(): Promise<Session | null> {
  try {
    return await refresh();
  } catch {
    return null;
  }
}

export async function register(input: RegistrationInput): Promise<Session> {
  const answer = await apiClient.post<RegisterResponse>(
    '/api/v1/auth/register',
    {
      organization_name: input.organizationName.trim(),
      organization_slug: input.organizationSlug.trim(),
      first_name: input.firstName.trim(),
      last_name: input.lastName.trim(),
      email: input.email.trim().toLowerCase(),
      password: input.password,
    },
    { skipAuth: true },
  );
  setAccessToken(answer.access_token, answer.expires_in);
  return sessionFromRegistration(answer);
}

async function endSession(path: string): Promise<void> {
  try {
    await apiClient.post(path);
  } catch {
    // Signing out must work with the service down; the token goes either way.
  } finally {
    clearAccessToken();
  }
}

export const signOut = () => endSession('/api/v1/auth/logout');
export const signOutEverywhere = () => endSession('/api/v1/auth/logout-all');
