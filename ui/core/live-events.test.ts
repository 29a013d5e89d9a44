import { refreshAccessToken, setAccessToken } from '@/core/api-client';
import {
  createEventStreamParser,
  createLiveEvents,
  type LiveEvents,
  type LiveState,
  type StreamEvent,
} from '@/core/live-events';
import { fakeFetch, heldStream, json, type HeldStream, type SentRequest } from '@/test/fetch-fake';

const encoder = new TextEncoder();

function parseAll(chunks: ReadonlyArray<Uint8Array | string>) {
  const parser = createEventStreamParser();
  const events = chunks.flatMap((chunk) => parser.push(chunk));
  return { events, lastEventId: parser.lastEventId };
}

const ev = (id: string | null, event: string, data: string): StreamEvent => ({ id, event, data });

describe('event stream parser', () => {
  it.each([
    {
      name: 'a named event with an id',
      text: 'id: 7\nevent: message.created\ndata: {"a":1}\n\n',
      events: [ev('7', 'message.created', '{"a":1}')],
    },
    {
      name: 'data over several lines joins with line feeds; no event name means "message"',
      text: 'data: first\ndata:second\ndata\n\n',
      events: [ev(null, 'message', 'first\nsecond\n')],
    },
    {
      name: 'comments and keep-alives are skipped, unknown fields ignored',
      text: ': keep-alive\n\n:x\nretry: 10\nfoo: bar\ndata: y\n\n',
      events: [ev(null, 'message', 'y')],
    },
    {
      name: 'an id persists to later events; an id-only block dispatches nothing',
      text: 'id: 3\ndata: a\n\nid: 4\n\ndata: b\n\n',
      events: [ev('3', 'message', 'a'), ev('4', 'message', 'b')],
    },
    {
      name: 'CRLF and CR line endings, and only one leading blank stripped',
      text: 'event: e\r\ndata:  two\r\rdata: c\r\n\r\n',
      events: [ev(null, 'e', ' two'), ev(null, 'message', 'c')],
    },
    {
      name: 'an unfinished event is not dispatched',
      text: 'id: 9\nevent: e\ndata: half',
      events: [],
    },
  ])('$name', ({ text, events }) => {
    expect(parseAll([text]).events).toEqual(events);
  });

  it('gives the same events however the bytes are split', () => {
    const text =
      ': keep-alive\r\nid: 41\r\nevent: message.created\r\ndata: {"body":"Habari 👋 — karibu"}\r\n\r\n' +
      'id: 42\nevent: message.status\ndata: {"status":"read"}\ndata: {"more":true}\n\n';
    const bytes = encoder.encode(text);
    const whole = parseAll([bytes]);
    expect(whole.events).toHaveLength(2);
    expect(whole.lastEventId).toBe('42');
    for (let cut = 0; cut <= bytes.length; cut += 1) {
      expect(parseAll([bytes.slice(0, cut), bytes.slice(cut)])).toEqual(whole);
    }
    expect(parseAll([...bytes].map((byte) => Uint8Array.of(byte)))).toEqual(whole);
  });
});

type Stream = HeldStream;

/**
 * A service holding `/events` open: each request to it gets the next answer of `answers`
 * (a held stream by default); the test awaits each request as it arrives.
 */
function eventService(answers: Array<() => Response> = []) {
  const streams: Stream[] = [];
  const waiting: Array<(request: SentRequest) => void> = [];
  const arrived: SentRequest[] = [];
  const fake = fakeFetch((request) => {
    if (request.url.endsWith('/api/v1/auth/refresh')) {
      return json({ access_token: 'tok-2', expires_in: 900 });
    }
    arrived.push(request);
    waiting.shift()?.(request);
    const answer = answers.shift();
    if (answer) return answer();
    const stream = heldStream();
    streams.push(stream);
    return stream.response;
  });
  let seen = 0;
  const nextRequest = (): Promise<SentRequest> => {
    const index = seen++;
    const already = arrived[index];
    if (already) return Promise.resolve(already);
    return new Promise((resolve) => waiting.push(resolve));
  };
  return { ...fake, streams, nextRequest };
}

function connect(waits: number[]) {
  const states: LiveState[] = [];
  const received: Array<[string, unknown, string | null]> = [];
  const live = createLiveEvents({
    silenceLimitMs: 0,
    backoff: (attempt) => attempt * 1000,
    wait: async (ms) => {
      waits.push(ms);
    },
  });
  live.onState((state) => states.push(state));
  for (const name of ['message.created', 'resync']) {
    live.subscribe(name, (data, event) => received.push([name, data, event.id]));
  }
  return { live, states, received };
}

const until = (live: LiveEvents, state: LiveState) =>
  vi.waitFor(() => expect(live.state).toBe(state));

describe('live events', () => {
  let live: LiveEvents | undefined;
  afterEach(() => live?.stop());

  it('delivers events by name, and resumes a dropped stream after its last id', async () => {
    setAccessToken('tok-1');
    const service = eventService();
    const waits: number[] = [];
    const connection = connect(waits);
    live = connection.live;
    live.start();

    const first = await service.nextRequest();
    expect(first.headers).toMatchObject({
      Authorization: 'Bearer tok-1',
      Accept: 'text/event-stream',
    });
    expect(first.headers).not.toHaveProperty('Last-Event-ID');
    await until(live, 'live');

    const stream = service.streams[0] as Stream;
    stream.write(
      ': keep-alive\n\nid: 5\nevent: message.created\ndata: {"conversation_id":"c1"}\n\n',
    );
    stream.write(
      'id: 6\nevent: message.status\ndata: {}\n\nid: 7\nevent: resync\ndata: not json\n\n',
    );
    await vi.waitFor(() => expect(live?.lastEventId).toBe('7'));
    expect(connection.received).toEqual([['message.created', { conversation_id: 'c1' }, '5']]);

    stream.end();
    const second = await service.nextRequest();
    expect(second.headers).toMatchObject({ 'Last-Event-ID': '7', Authorization: 'Bearer tok-1' });
    await until(live, 'live');
    expect(connection.states).toEqual(['connecting', 'live', 'reconnecting', 'live']);
    expect(waits).toEqual([1000]);
  });

  it('backs off longer after each failed attempt, and starts over once the service speaks', async () => {
    setAccessToken('tok-1');
    const service = eventService([
      () => json({ detail: 'Service Unavailable' }, 503),
      () => {
        throw new TypeError('Failed to fetch');
      },
    ]);
    const waits: number[] = [];
    const connection = connect(waits);
    live = connection.live;
    live.start();
    for (let request = 0; request < 3; request += 1) await service.nextRequest();
    await until(live, 'live');
    // Closed before a word: still backing off.
    (service.streams[0] as Stream).end();
    await service.nextRequest();
    await until(live, 'live');
    (service.streams[1] as Stream).write(': keep-alive\n\n');
    (service.streams[1] as Stream).end();
    await service.nextRequest();
    await until(live, 'live');
    expect(waits).toEqual([1000, 2000, 3000, 1000]);
    expect(connection.states).toEqual([
      'connecting',
      'reconnecting',
      'live',
      'reconnecting',
      'live',
      'reconnecting',
      'live',
    ]);
  });

  it('reopens at once with the new token after a renewal, resuming where it was', async () => {
    setAccessToken('tok-1');
    const service = eventService();
    const waits: number[] = [];
    live = connect(waits).live;
    live.start();
    await service.nextRequest();
    await until(live, 'live');
    const old = service.streams[0] as Stream;
    old.write('id: 12\nevent: message.created\ndata: {}\n\n');
    await vi.waitFor(() => expect(live?.lastEventId).toBe('12'));

    await refreshAccessToken();
    const reopened = await service.nextRequest();
    expect(reopened.headers).toMatchObject({
      Authorization: 'Bearer tok-2',
      'Last-Event-ID': '12',
    });
    expect(old.cancelled).toBe(true);
    expect(waits).toEqual([]);
  });

  it('an expired token is renewed and the stream opened with the new one', async () => {
    setAccessToken('tok-1');
    const service = eventService([() => json({ detail: 'Token expired' }, 401)]);
    const waits: number[] = [];
    live = connect(waits).live;
    live.start();
    await service.nextRequest();
    expect((await service.nextRequest()).headers).toMatchObject({ Authorization: 'Bearer tok-2' });
    await until(live, 'live');
    expect(service.fetch).toHaveBeenCalledTimes(3);
    expect(waits).toEqual([]);
  });

  it('a refused stream waits for a new token instead of retrying', async () => {
    setAccessToken('tok-1');
    const service = eventService([() => json({ detail: 'Missing permission' }, 403)]);
    const waits: number[] = [];
    live = connect(waits).live;
    live.start();
    await service.nextRequest();
    await until(live, 'off');
    expect(waits).toEqual([]);

    setAccessToken('tok-3');
    expect((await service.nextRequest()).headers).toMatchObject({ Authorization: 'Bearer tok-3' });
    await until(live, 'live');
  });

  it('stop closes the stream, forgets its place and opens nothing more', async () => {
    setAccessToken('tok-1');
    const service = eventService();
    live = connect([]).live;
    live.start();
    await service.nextRequest();
    await until(live, 'live');
    (service.streams[0] as Stream).write('id: 3\nevent: resync\ndata: {}\n\n');
    await vi.waitFor(() => expect(live?.lastEventId).toBe('3'));

    live.stop();
    expect(live.state).toBe('off');
    expect(live.lastEventId).toBeNull();
    await vi.waitFor(() => expect((service.streams[0] as Stream).cancelled).toBe(true));
    setAccessToken('tok-4');
    expect(service.fetch).toHaveBeenCalledTimes(1);
  });
});
