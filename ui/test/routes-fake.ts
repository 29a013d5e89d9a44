// A fake service answering by "METHOD /path" (query left off), for the domain slice tests.
import { json, type FakeHandler, type SentRequest } from '@/test/fetch-fake';

export type RouteAnswer = (
  request: SentRequest,
  query: URLSearchParams,
) => Response | Promise<Response>;

/** Answers each request from the first route whose key matches; unknown routes get a 404. */
export function routes(table: Record<string, RouteAnswer>): FakeHandler {
  return (request) => {
    const url = new URL(request.url, 'http://service.test');
    const answer = table[`${request.method} ${url.pathname}`];
    return answer
      ? answer(request, url.searchParams)
      : json({ detail: 'Not Found' }, 404, 'Not Found');
  };
}

/** "METHOD /path?query" of each request sent, for asserting what went over the wire. */
export function calls(sent: readonly SentRequest[]): string[] {
  return sent.map((request) => {
    const url = new URL(request.url, 'http://service.test');
    return `${request.method} ${url.pathname}${url.search}`;
  });
}

export function bodyOf(request: SentRequest | undefined): unknown {
  return JSON.parse(String(request?.body));
}

/** A network failure: the API client reports it as status 0. */
export function unreachable(): never {
  throw new TypeError('Failed to fetch');
}
