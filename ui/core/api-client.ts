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

function holdToken(token: string, expiresIn: number | undefined): void {
  accessToken = token;
  stopRenewal();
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
  accessToken = null;
  stopRenewal();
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

export type RequestBody = FormData | JsonValue | object | undefined | null;

export interface RequestOptions {
  body?: RequestBody;
  /** Leave the bearer token off (sign-in and registration must not carry a stale one). */
  skipAuth?: boolean;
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

async function send<T>(
  method: HttpMethod,
  path: string,
  body: RequestBody,
  token: string | null,
): Promise<T> {
  const isForm = typeof FormData !== 'undefined' && body instanceof FormData;

  const headers: Record<string, string> = { Accept: 'application/json' };
  // For form data the browser writes the multipart type with its boundary itself.
  if (!isForm) headers['Content-Type'] = 'application/json';
  if (token !== null) headers.Authorization = `Bearer ${token}`;

  let payload: BodyInit | undefined;
  if (body === undefined || body === null) payload = undefined;
  else if (isForm) payload = body;
  else payload = JSON.stringify(body);

  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), REQUEST_TIMEOUT_MS);

  let response: Response;
  try {
    response = await fetch(`${apiBaseUrl}${path}`, {
      method,
      headers,
      body: payload,
      signal: controller.signal,
      credentials: 'include',
    });
  } catch {
    throw new ApiError(0, controller.signal.aborted ? 'request_timeout' : 'backend_unavailable');
  } finally {
    // The limit covers the wait for the answer's head only; a slow body is still read.
    clearTimeout(timer);
  }

  if (response.status < 200 || response.status > 299) {
    throw new ApiError(response.status, await failureDetail(response));
  }
  if (response.status === 204) return undefined as T;
  return (await response.json()) as T;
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
  const { body, skipAuth = false } = options;
  const token = skipAuth ? null : accessToken;
  const started = generation;
  try {
    return await send<T>(method, path, body, token);
  } catch (error) {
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
    return send<T>(method, path, body, fresh);
  }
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

/** The one user-facing text for a failed call, chosen by its status. */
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
