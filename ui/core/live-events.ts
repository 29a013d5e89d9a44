// The service's live events: one Server-Sent Events stream per signed-in window, read with
// `fetch` because `EventSource` cannot send the bearer header. Features subscribe by event
// name; the stream resumes after a drop from the last event it saw, and is reopened with the
// new token after each renewal so it never outlives the token it was opened with.
import { ApiError, onAccessTokenChange, openStream } from '@/core/api-client';

export const EVENTS_PATH = '/api/v1/events';

/** One event as the stream framed it; `data` is the text of its data lines. */
export interface StreamEvent {
  /** The stream's last event id when this event was dispatched (ids persist between events). */
  id: string | null;
  event: string;
  data: string;
}

export interface EventStreamParser {
  /** Feeds the next bytes (or text) of the stream; answers the events they complete. */
  push(chunk: Uint8Array | string): StreamEvent[];
  readonly lastEventId: string | null;
}

/**
 * The event-stream format: lines ended by CR, LF or CRLF; `field: value` lines gathered until
 * a blank line dispatches them; `:` lines are comments. Chunks may split anything anywhere, a
 * line ending or a character's bytes included.
 */
export function createEventStreamParser(): EventStreamParser {
  const decoder = new TextDecoder();
  let buffer = '';
  let lastEventId: string | null = null;
  let eventName = '';
  let data: string[] = [];

  const takeLine = (line: string, out: StreamEvent[]) => {
    if (line === '') {
      if (data.length > 0) {
        out.push({ id: lastEventId, event: eventName || 'message', data: data.join('\n') });
      }
      eventName = '';
      data = [];
      return;
    }
    if (line.startsWith(':')) return;
    const colon = line.indexOf(':');
    const field = colon === -1 ? line : line.slice(0, colon);
    let value = colon === -1 ? '' : line.slice(colon + 1);
    if (value.startsWith(' ')) value = value.slice(1);
    if (field === 'data') data.push(value);
    else if (field === 'event') eventName = value;
    else if (field === 'id' && !value.includes('\0')) lastEventId = value;
    // `retry` and unknown fields: the client keeps its own reconnect schedule.
  };

  return {
    push(chunk) {
      buffer += typeof chunk === 'string' ? chunk : decoder.decode(chunk, { stream: true });
      const out: StreamEvent[] = [];
      let start = 0;
      for (let index = 0; index < buffer.length; index += 1) {
        const char = buffer[index];
        if (char !== '\n' && char !== '\r') continue;
        // A CR at the very end may be the first half of a CRLF still to come.
        if (char === '\r' && index === buffer.length - 1) break;
        takeLine(buffer.slice(start, index), out);
        if (char === '\r' && buffer[index + 1] === '\n') index += 1;
        start = index + 1;
      }
      buffer = buffer.slice(start);
      return out;
    },
    get lastEventId() {
      return lastEventId;
    },
  };
}

/** `connecting` before the first answer; `reconnecting` while a lost stream is sought again. */
export type LiveState = 'off' | 'connecting' | 'live' | 'reconnecting';

export type LiveHandler = (data: unknown, event: StreamEvent) => void;

export interface LiveEventsOptions {
  path?: string;
  open?: typeof openStream;
  onTokenChange?: typeof onAccessTokenChange;
  /** Waits `ms` before the next attempt, ending early (resolved) when `signal` aborts. */
  wait?: (ms: number, signal: AbortSignal) => Promise<void>;
  /** Milliseconds before the `attempt`th retry in a row (1-based). */
  backoff?: (attempt: number) => number;
  /**
   * A stream silent this long is taken as dead (the service comments every 15 s); 0 never.
   * A connection dropped without a close can otherwise hang on for minutes.
   */
  silenceLimitMs?: number;
}

export interface LiveEvents {
  /** Opens the stream, and keeps it open until `stop`. */
  start(): void;
  /** Closes it and forgets where it was: the next start is a new session's. */
  stop(): void;
  subscribe(event: string, handler: LiveHandler): () => void;
  onState(listener: (state: LiveState) => void): () => void;
  readonly state: LiveState;
  readonly lastEventId: string | null;
}

const MAX_BACKOFF_MS = 30_000;

/** Doubling from a second up to half a minute, each wait at a random point of its upper half
 *  so that windows dropped together by a restarting service do not return together. */
export function defaultBackoff(attempt: number): number {
  const ceiling = Math.min(MAX_BACKOFF_MS, 1000 * 2 ** Math.max(0, attempt - 1));
  return ceiling / 2 + Math.random() * (ceiling / 2);
}

function defaultWait(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal.aborted) return resolve();
    // Timers take no more than 2^31 - 1 ms and fire at once beyond it; forever is no timer.
    const timer = Number.isFinite(ms) ? setTimeout(done, ms) : undefined;
    function done() {
      clearTimeout(timer);
      signal.removeEventListener('abort', done);
      resolve();
    }
    signal.addEventListener('abort', done, { once: true });
  });
}

/** Refusals that another attempt with the same session cannot change. */
function isFinal(error: unknown): boolean {
  return error instanceof ApiError && [401, 403, 404].includes(error.status);
}

function report(error: unknown): void {
  if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
  else console.error(error);
}

export function createLiveEvents(options: LiveEventsOptions = {}): LiveEvents {
  const {
    path = EVENTS_PATH,
    open = openStream,
    onTokenChange = onAccessTokenChange,
    wait = defaultWait,
    backoff = defaultBackoff,
    silenceLimitMs = 45_000,
  } = options;

  const handlers = new Map<string, Set<LiveHandler>>();
  const stateListeners = new Set<(state: LiveState) => void>();
  let state: LiveState = 'off';
  let lastEventId: string | null = null;
  // One run per start: aborting it ends the loop for good.
  let run: AbortController | null = null;
  // One cycle per connection attempt and the wait after it: a new token ends it early.
  let cycle: AbortController | null = null;
  let renewed = false;
  let unwatchToken: (() => void) | null = null;

  const setState = (next: LiveState) => {
    if (state === next) return;
    state = next;
    for (const listener of [...stateListeners]) listener(next);
  };

  const dispatch = (event: StreamEvent) => {
    let data: unknown;
    try {
      data = JSON.parse(event.data);
    } catch {
      return;
    }
    for (const handler of [...(handlers.get(event.event) ?? [])]) {
      try {
        handler(data, event);
      } catch (error) {
        // One feature's fault must not close the stream for the others.
        report(error);
      }
    }
  };

  /** Reads the stream to its end; calls `heard` at its first bytes. */
  async function read(
    response: Response,
    signal: AbortSignal,
    abort: () => void,
    heard: () => void,
  ) {
    const body = response.body;
    if (!body) return;
    const reader = body.getReader();
    const parser = createEventStreamParser();
    let silence: ReturnType<typeof setTimeout> | undefined;
    const listen = () => {
      clearTimeout(silence);
      if (silenceLimitMs > 0) silence = setTimeout(abort, silenceLimitMs);
    };
    const cancel = () => void reader.cancel().catch(() => undefined);
    signal.addEventListener('abort', cancel, { once: true });
    try {
      listen();
      for (;;) {
        const { done, value } = await reader.read();
        if (done || signal.aborted) return;
        listen();
        heard();
        for (const event of parser.push(value)) {
          if (event.id !== null) lastEventId = event.id;
          dispatch(event);
          if (signal.aborted) return;
        }
        if (parser.lastEventId !== null) lastEventId = parser.lastEventId;
      }
    } finally {
      clearTimeout(silence);
      signal.removeEventListener('abort', cancel);
    }
  }

  async function loop(runSignal: AbortSignal) {
    let attempt = 0;
    let opened = false;
    while (!runSignal.aborted) {
      const current = new AbortController();
      cycle = current;
      const endCycle = () => current.abort();
      runSignal.addEventListener('abort', endCycle, { once: true });
      renewed = false;
      setState(opened || attempt > 0 ? 'reconnecting' : 'connecting');
      try {
        const headers: Record<string, string> = {};
        if (lastEventId !== null) headers['Last-Event-ID'] = lastEventId;
        const response = await open(path, { headers, signal: current.signal });
        if (current.signal.aborted) continue;
        opened = true;
        setState('live');
        // The wait starts over only once the service has said something: a stream closed as
        // soon as it opens must not be retried every second.
        await read(response, current.signal, endCycle, () => {
          attempt = 0;
        });
      } catch (error) {
        if (!current.signal.aborted && isFinal(error)) {
          // The session cannot read the stream; a new token (a renewal, a new sign-in)
          // starts it again.
          setState('off');
          await defaultWait(Number.POSITIVE_INFINITY, current.signal);
          if (runSignal.aborted) break;
          continue;
        }
      } finally {
        runSignal.removeEventListener('abort', endCycle);
      }
      if (runSignal.aborted) break;
      // A renewal closed the stream on purpose: reopen with the new token at once.
      if (renewed) continue;
      setState('reconnecting');
      attempt += 1;
      const pause = new AbortController();
      cycle = pause;
      const endPause = () => pause.abort();
      runSignal.addEventListener('abort', endPause, { once: true });
      await wait(backoff(attempt), pause.signal);
      runSignal.removeEventListener('abort', endPause);
    }
  }

  return {
    start() {
      if (run) return;
      const current = new AbortController();
      run = current;
      unwatchToken = onTokenChange((token) => {
        if (token === null) {
          // The session ended: nothing of it is resumed by whoever signs in next.
          lastEventId = null;
          return;
        }
        renewed = true;
        cycle?.abort();
      });
      void loop(current.signal).finally(() => {
        if (run !== current) return;
        run = null;
        setState('off');
      });
    },
    stop() {
      unwatchToken?.();
      unwatchToken = null;
      run?.abort();
      run = null;
      cycle = null;
      lastEventId = null;
      setState('off');
    },
    subscribe(event, handler) {
      let set = handlers.get(event);
      if (!set) {
        set = new Set();
        handlers.set(event, set);
      }
      set.add(handler);
      return () => {
        set.delete(handler);
      };
    },
    onState(listener) {
      stateListeners.add(listener);
      return () => {
        stateListeners.delete(listener);
      };
    },
    get state() {
      return state;
    },
    get lastEventId() {
      return lastEventId;
    },
  };
}

/** The window's one stream, started by the workspace for users who may read the inbox. */
export const liveEvents = createLiveEvents();
