import { describe, expect, it, vi } from 'vitest';
import {
  ApiError,
  apiClient,
  clearAccessToken,
  describeApiFailure,
  hasAccessToken,
  normalizeBaseUrl,
  onSessionExpired,
  setAccessToken,
} from '@/core/api-client';
import { fakeFetch, json, neverAnswers, type SentRequest } from '@/test/fetch-fake';

describe('base URL', () => {
  it.each([
    ['', ''],
    [undefined, ''],
    ['http://127.0.0.1:8080', 'http://127.0.0.1:8080'],
    ['http://127.0.0.1:8080///', 'http://127.0.0.1:8080'],
    ['https://crm.example.com/api/v1/', 'https://crm.example.com'],
    ['https://crm.example.com/API/V1', 'https://crm.example.com'],
    ['https://crm.example.com/api/v1/api/v1', 'https://crm.example.com/api/v1'],
  ])('%s becomes %s', (raw, expected) => {
    expect(normalizeBaseUrl(raw)).toBe(expected);
  });
});

describe('request', () => {
  it('sends JSON with the token and credentials, and leaves the token off with skipAuth', async () => {
    const { sent } = fakeFetch(() => json({ ok: true }));
    setAccessToken('tok-1');

    await expect(apiClient.post('/api/v1/things', { name: 'Sofa' })).resolves.toEqual({ ok: true });
    await apiClient.post('/api/v1/auth/login', { email: 'a@b.co' }, { skipAuth: true });
    clearAccessToken();
    await apiClient.get('/api/v1/things');

    expect(sent[0]).toMatchObject({
      method: 'POST',
      url: '/api/v1/things',
      body: '{"name":"Sofa"}',
      credentials: 'include',
      headers: {
        Accept: 'application/json',
        'Content-Type': 'application/json',
        Authorization: 'Bearer tok-1',
      },
    });
    expect(sent[1]?.headers).not.toHaveProperty('Authorization');
    expect(sent[2]?.headers).not.toHaveProperty('Authorization');
    expect(sent[2]?.body).toBeUndefined();
  });

  it('sends form data as it is, without a JSON content type', async () => {
    const { sent } = fakeFetch(() => json({ id: 'm1' }, 201));
    const form = new FormData();
    form.append('file', new Blob(['x']), 'x.png');

    await apiClient.post('/api/v1/media', form);

    expect(sent[0]?.body).toBe(form);
    expect(sent[0]?.headers).not.toHaveProperty('Content-Type');
    expect(sent[0]?.headers.Accept).toBe('application/json');
  });

  it('returns nothing for 204 without reading the body', async () => {
    const response = new Response(null, { status: 204 });
    const readJson = vi.spyOn(response, 'json');
    fakeFetch(() => response);

    await expect(apiClient.delete('/api/v1/things/1')).resolves.toBeUndefined();
    expect(readJson).not.toHaveBeenCalled();
  });

  it.each([
    {
      answer: () => json({ detail: 'Order not found' }, 404, 'Not Found'),
      status: 404,
      detail: 'Order not found',
      message: 'API error 404: Order not found',
    },
    {
      answer: () => new Response('<h1>oops</h1>', { status: 502, statusText: 'Bad Gateway' }),
      status: 502,
      detail: 'Bad Gateway',
      message: 'API error 502: Bad Gateway',
    },
    {
      answer: () => json({ error: 'nope' }, 409, 'Conflict'),
      status: 409,
      detail: 'Conflict',
      message: 'API error 409: Conflict',
    },
    {
      answer: () => json({ detail: [{ loc: ['email'], msg: 'bad' }] }, 422, 'Unprocessable'),
      status: 422,
      detail: [{ loc: ['email'], msg: 'bad' }],
      message: 'API error 422: [{"loc":["email"],"msg":"bad"}]',
    },
  ])('fails with status $status and its detail', async ({ answer, status, detail, message }) => {
    fakeFetch(answer);
    const error = await apiClient.get('/api/v1/orders/1').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ name: 'ApiError', status, detail, message });
  });

  it('passes a parse error through when a success is not JSON', async () => {
    fakeFetch(() => new Response('not json', { status: 200 }));
    const error = await apiClient.get('/api/v1/orders').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SyntaxError);
  });

  it('reports an unreachable service as status 0 backend_unavailable', async () => {
    fakeFetch(() => {
      throw new TypeError('Failed to fetch');
    });
    await expect(apiClient.get('/api/v1/orders')).rejects.toMatchObject({
      status: 0,
      detail: 'backend_unavailable',
      message: 'API error 0: backend_unavailable',
    });
  });

  it('gives up after 12 seconds without an answer head', async () => {
    vi.useFakeTimers();
    fakeFetch(neverAnswers);
    let settled = false;
    const outcome = apiClient
      .get('/api/v1/orders')
      .catch((e: unknown) => e)
      .finally(() => (settled = true));

    await vi.advanceTimersByTimeAsync(11_999);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);

    expect(await outcome).toMatchObject({ status: 0, detail: 'request_timeout' });
  });

  it('does not time the body once the head has arrived', async () => {
    vi.useFakeTimers();
    const { sent } = fakeFetch(async () => {
      await new Promise((r) => setTimeout(r, 11_000));
      const response = json({});
      // A body that takes longer than the whole limit to arrive.
      response.json = () => new Promise((r) => setTimeout(() => r({ items: [] }), 5_000));
      return response;
    });
    const outcome = apiClient.get('/api/v1/orders');

    await vi.advanceTimersByTimeAsync(16_000);

    await expect(outcome).resolves.toEqual({ items: [] });
    expect(sent[0]?.signal?.aborted).toBe(false);
  });
});

describe('failure description', () => {
  it.each([
    [400, 'The request could not be understood. Check your input and try again.'],
    [401, 'Authentication required. Please sign in again.'],
    [403, 'You do not have permission to perform this action.'],
    [404, 'The requested resource was not found.'],
    [409, 'This record was modified by another user. Reload the page and try again.'],
    [422, 'The submitted values are invalid.'],
    [429, 'Too many requests. Please wait a moment before trying again.'],
    [500, 'The service is temporarily unavailable. Please try again.'],
    [504, 'The service is temporarily unavailable. Please try again.'],
    [501, 'An unexpected server error occurred.'],
    [418, 'An unexpected error occurred.'],
    [0, 'An unexpected error occurred.'],
  ])('status %i', (status, text) => {
    expect(describeApiFailure(new ApiError(status, 'x'))).toBe(text);
  });

  it('has a text for errors without a status', () => {
    expect(describeApiFailure(new Error('boom'))).toBe(
      'An unexpected error occurred. Please try again.',
    );
  });
});

describe('token renewal', () => {
  const expired = () => json({ detail: 'Token expired' }, 401, 'Unauthorized');
  const path = (request: SentRequest) => request.url.replace(/^https?:\/\/[^/]+/, '');
  const refreshes = (sent: SentRequest[]) => sent.filter((r) => path(r) === '/api/v1/auth/refresh');

  /** A service whose tokens named in `live` are accepted; refresh answers with `refresh()`. */
  function service(live: Set<string>, refresh: () => Response | Promise<Response>) {
    return fakeFetch((request) => {
      if (path(request) === '/api/v1/auth/refresh') return refresh();
      const token = request.headers.Authorization?.replace('Bearer ', '') ?? '';
      return live.has(token) ? json({ path: path(request), token }) : expired();
    });
  }

  it('shares one refresh among concurrent expired calls and repeats each once', async () => {
    const live = new Set<string>();
    let answerRefresh: () => void = () => {};
    const { sent } = service(
      live,
      () =>
        new Promise((done) => {
          answerRefresh = () => {
            live.add('tok-2');
            done(json({ access_token: 'tok-2', expires_in: 900 }));
          };
        }),
    );
    setAccessToken('tok-1', 900);

    const calls = Promise.all(['/a', '/b', '/c'].map((p) => apiClient.get(p)));
    await vi.waitFor(() => expect(refreshes(sent)).toHaveLength(1));
    answerRefresh();

    await expect(calls).resolves.toEqual(
      ['/a', '/b', '/c'].map((p) => ({ path: p, token: 'tok-2' })),
    );
    expect(refreshes(sent)).toHaveLength(1);
    expect(refreshes(sent)[0]?.headers).not.toHaveProperty('Authorization');
    // Each call went out twice: with the old token, then with the new one.
    expect(sent.filter((r) => path(r) === '/a').map((r) => r.headers.Authorization)).toEqual([
      'Bearer tok-1',
      'Bearer tok-2',
    ]);
  });

  it('repeats a call only once, and refreshes only on an expired token', async () => {
    // The refresh succeeds but the service keeps refusing: no second round.
    const { sent } = service(new Set(), () => json({ access_token: 'tok-2', expires_in: 900 }));
    setAccessToken('tok-1', 900);
    await expect(apiClient.get('/a')).rejects.toMatchObject({
      status: 401,
      detail: 'Token expired',
    });
    expect(sent.map(path)).toEqual(['/a', '/api/v1/auth/refresh', '/a']);

    for (const [answer, options] of [
      [() => json({ detail: 'Invalid token' }, 401), {}],
      [() => json({ detail: 'Not allowed' }, 403), {}],
      [expired, { skipAuth: true }],
    ] as const) {
      const other = fakeFetch(answer);
      await expect(apiClient.post('/b', undefined, options)).rejects.toBeInstanceOf(ApiError);
      expect(other.sent.map(path)).toEqual(['/b']);
    }
  });

  it.each([
    ['a revoked sign-in', true, () => json({ detail: 'Refresh token revoked' }, 401)],
    ['a deactivated member', true, () => json({ detail: 'Account deactivated' }, 403)],
    ['an unreachable service', false, () => Promise.reject(new TypeError('Failed to fetch'))],
  ])('with %s the session ends: %s', async (_, ends, refresh) => {
    const ended = vi.fn();
    onSessionExpired(ended);
    const { sent } = service(new Set(), refresh);
    setAccessToken('tok-1', 900);

    await expect(apiClient.get('/a')).rejects.toMatchObject({
      status: 401,
      detail: 'Token expired',
    });
    await expect(apiClient.get('/b')).rejects.toBeInstanceOf(ApiError);

    expect(hasAccessToken()).toBe(!ends);
    if (ends) {
      expect(ended).toHaveBeenCalledOnce();
      expect(ended.mock.calls[0]?.[0]).toBeInstanceOf(ApiError);
      // Once ended, nothing is renewed: the next call goes out without a token.
      expect(sent.map(path)).toEqual(['/a', '/api/v1/auth/refresh', '/b']);
    } else {
      // The cookie was never used: the next expired call may try once more.
      expect(ended).not.toHaveBeenCalled();
      expect(refreshes(sent)).toHaveLength(2);
    }
    onSessionExpired(null);
  });

  it('renews shortly before the token expires, and never after sign-out', async () => {
    vi.useFakeTimers();
    let issued = 1;
    const { sent } = fakeFetch(() =>
      json({ access_token: `tok-${++issued}`, expires_in: issued === 2 ? 5 : 900 }),
    );
    setAccessToken('tok-1', 900);

    // A long-lived token renews a minute before its end.
    await vi.advanceTimersByTimeAsync(840_000 - 1);
    expect(sent).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(refreshes(sent)).toHaveLength(1);

    // A short-lived one (here 5 s) at four fifths of its life.
    await vi.advanceTimersByTimeAsync(4_000);
    expect(refreshes(sent)).toHaveLength(2);
    await apiClient.get('/a');
    expect(sent.at(-1)?.headers.Authorization).toBe('Bearer tok-3');

    clearAccessToken();
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(refreshes(sent)).toHaveLength(2);
  });

  it.each([
    ['refused', true, () => json({ detail: 'Refresh token revoked' }, 401)],
    ['unanswered', false, () => Promise.reject(new TypeError('Failed to fetch'))],
  ])(
    'a renewal that is %s (ending the session: %s) is not tried again',
    async (_, ends, answer) => {
      vi.useFakeTimers();
      const ended = vi.fn();
      onSessionExpired(ended);
      const { sent } = fakeFetch(answer);
      setAccessToken('tok-1', 10);

      await vi.advanceTimersByTimeAsync(3_600_000);

      expect(refreshes(sent)).toHaveLength(1);
      expect(ended).toHaveBeenCalledTimes(ends ? 1 : 0);
      expect(hasAccessToken()).toBe(!ends);
      onSessionExpired(null);
    },
  );

  it('drops a refresh answered after sign-out', async () => {
    let answerRefresh: (() => void) | undefined;
    const ended = vi.fn();
    onSessionExpired(ended);
    fakeFetch((request) =>
      path(request) === '/api/v1/auth/refresh'
        ? new Promise((done) => (answerRefresh = () => done(json({ access_token: 'tok-2' }))))
        : expired(),
    );
    setAccessToken('tok-1', 900);

    const call = apiClient.get('/a').catch((e: unknown) => e);
    await vi.waitFor(() => expect(answerRefresh).not.toBe(undefined));
    clearAccessToken();
    answerRefresh?.();

    expect(await call).toMatchObject({ status: 401, detail: 'Token expired' });
    expect(hasAccessToken()).toBe(false);
    expect(ended).not.toHaveBeenCalled();
    onSessionExpired(null);
  });
});
