import { describe, expect, it, vi } from 'vitest';
import {
  ApiError,
  apiClient,
  clearAccessToken,
  describeApiFailure,
  normalizeBaseUrl,
  setAccessToken,
} from '@/core/api-client';
import { fakeFetch, json, neverAnswers } from '@/test/fetch-fake';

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
