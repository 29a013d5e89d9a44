// The one place the UI talks HTTP to the CRM service. Every failure leaves here as an
// `ApiError` so callers can tell a refusal by the service (a status) from no answer at all
// (status 0), which is the only case the offline cache may step in for.

export type JsonValue =
  string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };

export const REQUEST_TIMEOUT_MS = 12_000;

/** Detail codes of a status-0 failure. */
export type NoAnswerDetail = 'request_timeout' | 'backend_unavailable';

export function detailText(detail: unknown): string {
  if (typeof detail === 'string') return detail;
  if (detail === undefined) return '';
  try {
    return JSON.stringify(detail) ?? String(detail);
  } catch {
    return String(detail);
  }
}

export class ApiError extends Error {
  override readonly name = 'ApiError';

  constructor(
    readonly status: number,
    // Usually a text, but the service may send structured validation problems as they are.
    readonly detail: JsonValue,
  ) {
    super(`API error ${status}: ${detailText(detail)}`);
  }
}

export function isApiError(error: unknown): error is ApiError {
  return error instanceof ApiError;
}

/** True when the service gave no answer at all (unreachable or timed out). */
export function isNoAnswer(error: unknown): error is ApiError {
  return error instanceof ApiError && error.status === 0;
}

/** Trailing slashes go, then one trailing `/api/v1`: every request path carries its own. */
export function normalizeBaseUrl(raw: string | undefined): string {
  return (raw ?? '')
    .trim()
    .replace(/\/+$/, '')
    .replace(/\/api\/v1$/i, '');
}

export const apiBaseUrl = normalizeBaseUrl(import.meta.env.VITE_CRM_API_BASE_URL);

// Held in memory only: a token in storage would outlive the page and be readable by any
// script on the origin. The refresh cookie brings a new one at the next start.
let accessToken: string | null = null;
// Counts sign-ins and sign-outs, so that a renewal answered after the user signed out (or in
// again) is dropped instead of reviving the session it was asked for.
let generation = 0;
let renewalTimer: ReturnType<typeof setTimeout> | undefined;
// The refresh cookie rotates on use and a second exchange of the same cookie is taken as theft
// (the service then ends the sign-in), so every caller shares the one refresh under way.
let refreshing: { generation: number; promise: Promise<string> } | null = null;
let sessionExpired: ((reason: ApiError) => void) | null = null;
const tokenListeners = new Set<(token: string | null) => void>();

export const REFRESH_PATH = '/api/v1/auth/refresh';
/** How long before its expiry a token is renewed, at most; short lifetimes renew at 80 %. */
export const RENEW_AHEAD_MS = 60_000;

/** The token's part of a sign-in, registration or refresh answer. */
export interface TokenAnswer {
  access_token: string;
  /** Seconds the token lives. */
  expires_in?: number;
}

function stopRenewal(): void {
  clearTimeout(renewalTimer);
  renewalTimer = undefined;
}

function announceToken(): void {
  for (const listener of [...tokenListeners]) listener(accessToken);
}

function holdToken(token: string, expiresIn: number | undefined): void {
  accessToken = token;
  stopRenewal();
  announceToken();
  if (typeof expiresIn !== 'number' || !Number.isFinite(expiresIn) || expiresIn <= 0) return;
  const lifetime = expiresIn * 1000;
  renewalTimer = setTimeout(
    () => void renewInBackground(),
    lifetime - Math.min(RENEW_AHEAD_MS, lifetime * 0.2),
  );
}

/**
 * Starts a session's token (after sign-in or registration); it renews itself shortly before
 * `expiresIn` seconds have passed.
 */
export function setAccessToken(token: string, expiresIn?: number): void {
  generation += 1;
  holdToken(token, expiresIn);
}

export function clearAccessToken(): void {
  generation += 1;
  const held = accessToken !== null;
  accessToken = null;
  stopRenewal();
  if (held) announceToken();
}

/**
 * Calls `listener` with every new access token (a sign-in, a renewal) and with null when it is
 * dropped, for what holds a connection open with one (the live event stream). Returns the
 * unsubscribe.
 */
export function onAccessTokenChange(listener: (token: string | null) => void): () => void {
  tokenListeners.add(listener);
  return () => {
    tokenListeners.delete(listener);
  };
}

export function hasAccessToken(): boolean {
  return accessToken !== null;
}

/**
 * Called once when the session can no longer be renewed (the service refused the refresh), with
 * that refusal. The token is already gone by then.
 */
export function onSessionExpired(handler: ((reason: ApiError) => void) | null): void {
  sessionExpired = handler;
}

/**
 * Trades the refresh cookie for a new access token, shared by every caller while it runs.
 * Resolves with the new token; fails with the refresh's `ApiError`.
 */
export function refreshAccessToken(): Promise<string> {
  // A refresh asked for by an earlier session is not this one's to share.
  if (refreshing?.generation === generation) return refreshing.promise;
  const flight = { generation, promise: exchangeRefreshCookie(generation) };
  refreshing = flight;
  const done = () => {
    if (refreshing === flight) refreshing = null;
  };
  flight.promise.then(done, done);
  return flight.promise;
}

async function exchangeRefreshCookie(started: number): Promise<string> {
  const answer = await send<TokenAnswer>('POST', REFRESH_PATH, undefined, null);
  if (generation !== started) throw new ApiError(401, 'Not authenticated');
  holdToken(answer.access_token, answer.expires_in);
  return answer.access_token;
}

function endExpiredSession(reason: ApiError): void {
  clearAccessToken();
  sessionExpired?.(reason);
}

/**
 * A failed renewal ends the session only when the service refused it: with no answer the cookie
 * was not used, and the first request answered "Token expired" once the service is back
 * refreshes again.
 */
function refusedRenewal(error: unknown): error is ApiError {
  return error instanceof ApiError && error.status !== 0;
}

/** Renews for the session that was current at `started`; its refused renewal ends it. */
async function renewFor(started: number): Promise<string> {
  try {
    return await refreshAccessToken();
  } catch (error) {
    if (generation === started && refusedRenewal(error)) endExpiredSession(error);
    throw error;
  }
}

async function renewInBackground(): Promise<void> {
  renewalTimer = undefined;
  // A failure is already handled: ended when refused, left for the next call when unanswered.
  await renewFor(generation).catch(() => undefined);
}

function isExpiredToken(error: unknown): boolean {
  return (
    error instanceof ApiError &&
    error.status === 401 &&
    detailText(error.detail).trim().toLowerCase() === 'token expired'
  );
}

/**
 * The service refuses every call of a person whose membership was suspended or deactivated,
 * from the moment it happens: their session is over, whatever token it still holds.
 */
function isEndedMembership(error: unknown): error is ApiError {
  return (
    error instanceof ApiError &&
    error.status === 403 &&
    /^this account is (suspended|deactivated)/i.test(detailText(error.detail).trim())
  );
}

export type RequestBody = FormData | JsonValue | object | undefined | null;

export interface RequestOptions {
  body?: RequestBody;
  /** Leave the bearer token off (sign-in and registration must not carry a stale one). */
  skipAuth?: boolean;
  /** Headers a route asks for besides the usual ones (an `Idempotency-Key`, say). */
  headers?: Record<string, string>;
}

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

async function failureDetail(response: Response): Promise<JsonValue> {
  try {
    const parsed: unknown = await response.json();
    if (parsed !== null && typeof parsed === 'object' && 'detail' in parsed) {
      const detail = (parsed as { detail: JsonValue }).detail;
      if (detail !== undefined && detail !== null) return detail;
    }
  } catch {
    // Not JSON: the status text says what happened.
  }
  return response.statusText;
}

interface Exchange {
  method: HttpMethod;
  path: string;
  headers: Record<string, string>;
  payload?: BodyInit | undefined;
  /** Ends the exchange, its answer's body included. */
  signal?: AbortSignal | undefined;
}

/** One HTTP exchange: its answer when the status is 2xx, else the `ApiError` it stands for. */
async function exchange(
  { method, path, headers, payload, signal }: Exchange,
  token: string | null,
): Promise<Response> {
  const sent: Record<string, string> = { ...headers };
  if (token !== null) sent.Authorization = `Bearer ${token}`;

  // Given up before it started (a stream replaced while its token was being renewed).
  if (signal?.aborted) throw new ApiError(0, 'backend_unavailable');
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), REQUEST_TIMEOUT_MS);
  const cancel = () => controller.abort();
  signal?.addEventListener('abort', cancel, { once: true });

  let response: Response;
  try {
    response = await fetch(`${apiBaseUrl}${path}`, {
      method,
      headers: sent,
      body: payload,
      signal: controller.signal,
      credentials: 'include',
    });
  } catch {
    signal?.removeEventListener('abort', cancel);
    const timedOut = controller.signal.aborted && !signal?.aborted;
    throw new ApiError(0, timedOut ? 'request_timeout' : 'backend_unavailable');
  } finally {
    // The limit covers the wait for the answer's head only; a slow body is still read.
    clearTimeout(timer);
  }

  if (response.status < 200 || response.status > 299) {
    signal?.removeEventListener('abort', cancel);
    throw new ApiError(response.status, await failureDetail(response));
  }
  return response;
}

async function send<T>(
  method: HttpMethod,
  path: string,
  body: RequestBody,
  token: string | null,
  extraHeaders: Record<string, string> = {},
): Promise<T> {
  const isForm = typeof FormData !== 'undefined' && body instanceof FormData;

  const headers: Record<string, string> = { ...extraHeaders, Accept: 'application/json' };
  // For form data the browser writes the multipart type with its boundary itself.
  if (!isForm) headers['Content-Type'] = 'application/json';

  let payload: BodyInit | undefined;
  if (body === undefined || body === null) payload = undefined;
  else if (isForm) payload = body;
  else payload = JSON.stringify(body);

  const response = await exchange({ method, path, headers, payload }, token);
  if (response.status === 204) return undefined as T;
  return (await response.json()) as T;
}

/**
 * Runs `attempt` with the current token; when the service says that token expired, once more
 * with a fresh one. When no fresh token can be had, the session ends and the first refusal
 * stands.
 */
async function withRenewal<T>(
  token: string | null,
  attempt: (token: string | null) => Promise<T>,
): Promise<T> {
  const started = generation;
  try {
    return await attempt(token);
  } catch (error) {
    if (token !== null && generation === started && isEndedMembership(error)) {
      endExpiredSession(error);
      throw error;
    }
    if (token === null || !isExpiredToken(error)) throw error;
    // Signed out, or in as someone else, while this request was under way: not ours to renew.
    if (generation !== started) throw error;
    let fresh: string;
    if (accessToken !== null && accessToken !== token) {
      // Renewed while this request was under way.
      fresh = accessToken;
    } else {
      try {
        fresh = await renewFor(started);
      } catch {
        throw error;
      }
    }
    return attempt(fresh);
  }
}

/**
 * Sends one request. Resolves with the parsed JSON answer (nothing for 204); rejects with
 * `ApiError`, or with the parse error when a successful answer is not JSON.
 *
 * A request refused because its token expired is sent once more with a fresh token; when no
 * fresh token can be had, the session ends and the request fails with its own refusal.
 */
export async function request<T = unknown>(
  method: HttpMethod,
  path: string,
  options: RequestOptions = {},
): Promise<T> {
  const { body, skipAuth = false, headers } = options;
  return withRenewal(skipAuth ? null : accessToken, (token) =>
    send<T>(method, path, body, token, headers),
  );
}

/**
 * Opens a long-lived `GET` (an event stream) with the session's token, renewed as for any
 * request. Resolves with the answer once its head is in, for the caller to read the body;
 * rejects with `ApiError`. The caller's `signal` ends it, body and all.
 */
export function openStream(
  path: string,
  options: { headers?: Record<string, string>; signal?: AbortSignal } = {},
): Promise<Response> {
  const headers = { Accept: 'text/event-stream', ...options.headers };
  return withRenewal(accessToken, (token) =>
    exchange({ method: 'GET', path, headers, signal: options.signal }, token),
  );
}

export const apiClient = {
  get: <T = unknown>(path: string) => request<T>('GET', path),
  post: <T = unknown>(
    path: string,
    body?: RequestBody,
    options: Omit<RequestOptions, 'body'> = {},
  ) => request<T>('POST', path, { ...options, body }),
  put: <T = unknown>(path: string, body?: RequestBody) => request<T>('PUT', path, { body }),
  patch: <T = unknown>(path: string, body?: RequestBody) => request<T>('PATCH', path, { body }),
  delete: <T = unknown>(path: string) => request<T>('DELETE', path),
};

const statusDescriptions: Record<number, string> = {
  400: 'The request could not be understood. Check your input and try again.',
  401: 'Authentication required. Please sign in again.',
  403: 'You do not have permission to perform this action.',
  404: 'The requested resource was not found.',
  409: 'This record was modified by another user. Reload the page and try again.',
  422: 'The submitted values are invalid.',
  429: 'Too many requests. Please wait a moment before trying again.',
  500: 'The service is temporarily unavailable. Please try again.',
  502: 'The service is temporarily unavailable. Please try again.',
  503: 'The service is temporarily unavailable. Please try again.',
  504: 'The service is temporarily unavailable. Please try again.',
};

/**
 * What a refused call tells the person: the service's own words for a refusal it explained
 * (below 500), a connection hint when nothing answered, else the general description.
 */
export function refusalText(error: unknown): string {
  if (error instanceof ApiError) {
    if (error.status === 0) {
      return 'Could not reach the service. Check your connection and try again.';
    }
    const detail = detailText(error.detail).trim();
    if (detail !== '' && error.status < 500) return detail;
  }
  return describeApiFailure(error);
}

export function describeApiFailure(error: unknown): string {
  const status =
    error !== null && typeof error === 'object' && 'status' in error
      ? (error as { status: unknown }).status
      : undefined;
  if (typeof status !== 'number') return 'An unexpected error occurred. Please try again.';
  const known = statusDescriptions[status];
  if (known) return known;
  if (status >= 500) return 'An unexpected server error occurred.';
  return 'An unexpected error occurred.';
}
