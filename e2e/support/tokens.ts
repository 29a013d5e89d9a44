// Access tokens seen from outside the window under test. A token issued by signing in here
// after the window signed in expires no earlier than the window's own, so once the service
// refuses it as expired, the window's first token has run out too: a condition to wait on
// instead of a guessed sleep.
import { demo } from './demo';

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Signs a demo user in (outside any window) and returns the access token. */
export async function issueToken(baseURL: string, email: string = demo.owner): Promise<string> {
  const answer = await fetch(`${baseURL}/api/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
    body: JSON.stringify({
      email,
      password: demo.password,
      organization_slug: demo.slug,
      remember_me: false,
    }),
  });
  if (answer.status !== 200) throw new Error(`sign-in answered ${answer.status}`);
  return ((await answer.json()) as { access_token: string }).access_token;
}

/** Resolves once the service answers "Token expired" for the token. */
export async function untilExpired(
  baseURL: string,
  token: string,
  timeoutMs = 60_000,
): Promise<void> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const answer = await fetch(`${baseURL}/api/v1/auth/me`, {
      headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
    });
    const detail = answer.ok ? '' : ((await answer.json()) as { detail?: string }).detail;
    if (answer.status === 401 && detail === 'Token expired') return;
    if (answer.status !== 200) throw new Error(`the token was refused otherwise: ${detail}`);
    if (Date.now() > end) throw new Error('the token did not expire in time');
    await sleep(100);
  }
}

/** Ends every sign-in of the token's user, as "Sign out everywhere" on another device does. */
export async function signOutEverywhere(baseURL: string, token: string): Promise<void> {
  const answer = await fetch(`${baseURL}/api/v1/auth/logout-all`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}` },
  });
  if (answer.status !== 204) throw new Error(`logout-all answered ${answer.status}`);
}
