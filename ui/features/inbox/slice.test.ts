import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/app/store';
import { messageFromWire, type ConversationWire, type MessageWire } from '@/features/inbox/mappers';
import { wanjiru } from '@/test/auth-fixtures';
import { conversationWire, messageWire } from '@/test/wire/inbox';
import { fakeFetch, json } from '@/test/fetch-fake';
import { fakeCacheHost } from '@/test/native-fake';
import { bodyOf, calls, routes, unreachable, type RouteAnswer } from '@/test/routes-fake';

afterEach(() => {
  delete window.__CORVEL__;
});

const store = () => useAppStore.getState();

const conversation = conversationWire;
const message = messageWire;

const list =
  (...items: ConversationWire[]) =>
  () =>
    json({ items, total: items.length });
const thread =
  (conversationId: string, ...ids: string[]) =>
  () =>
    json({
      items: ids.map((id) => message(id, conversationId)),
      has_more: false,
      next_cursor: null,
    });

function signIn() {
  useAppStore.setState({ session: sessionFromMe(wanjiru) });
}

describe('loading the inbox', () => {
  it('an empty answer leaves no selection and loads no messages', async () => {
    const { sent } = fakeFetch(routes({ 'GET /api/v1/conversations': list() }));
    useAppStore.setState({ selectedConversationId: 'gone' });

    await store().loadConversations();

    expect(calls(sent)).toEqual(['GET /api/v1/conversations?limit=40&offset=0']);
    expect(store()).toMatchObject({
      conversations: [],
      visibleConversations: [],
      selectedConversationId: null,
      conversationState: 'success',
    });
  });

  it('keeps a selection still listed, and replaces one that dropped out by the first', async () => {
    let items = [conversation('c1'), conversation('c2')];
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/conversations': () => json({ items, total: items.length }),
        'GET /api/v1/conversations/c1/messages': thread('c1', 'm1'),
        'GET /api/v1/conversations/c2/messages': thread('c2', 'm2', 'm3'),
        'GET /api/v1/conversations/c3/messages': thread('c3', 'm4'),
      }),
    );
    useAppStore.setState({ selectedConversationId: 'c2' });

    await store().loadConversations();
    expect(store().selectedConversationId).toBe('c2');
    expect(store().messages.map((m) => m.id)).toEqual(['m2', 'm3']);

    items = [conversation('c3'), conversation('c1')];
    await store().setConversationFilter('unread');
    expect(store().selectedConversationId).toBe('c3');
    // The earlier thread stays held; the new one is appended.
    expect(store().messages.map((m) => m.id)).toEqual(['m2', 'm3', 'm4']);
    expect(calls(sent)).toContain('GET /api/v1/conversations?unread_only=true&limit=40&offset=0');
    expect(calls(sent)).toContain('GET /api/v1/conversations/c3/messages');
  });

  it('on an error status shows the error state and keeps the previous list', async () => {
    let fail = false;
    fakeFetch(
      routes({
        'GET /api/v1/conversations': () =>
          fail
            ? json({ detail: 'boom' }, 500, 'Internal Server Error')
            : list(conversation('c1'))(),
        'GET /api/v1/conversations/c1/messages': thread('c1', 'm1'),
      }),
    );
    await store().loadConversations();
    fail = true;
    await store().setConversationSearch('sofa');

    expect(store()).toMatchObject({
      conversationState: 'error',
      conversationError: 'Failed to load conversations.',
    });
    expect(store().conversations.map((c) => c.id)).toEqual(['c1']);
  });

  it('serves the stored list without the service, thread included, and clears the mark when live again', async () => {
    fakeCacheHost();
    let online = true;
    fakeFetch(
      routes({
        'GET /api/v1/conversations': () =>
          online ? list(conversation('c1'), conversation('c2'))() : unreachable(),
        'GET /api/v1/conversations/c1/messages': () =>
          online ? thread('c1', 'm1')() : unreachable(),
      }),
    );
    await store().loadConversations();
    await new Promise((resolve) => setTimeout(resolve, 0)); // the cache write
    online = false;
    await store().setConversationSearch('anything');

    expect(store()).toMatchObject({ conversationState: 'success', isShowingCachedData: true });
    expect(store().conversations.map((c) => c.id)).toEqual(['c1', 'c2']);
    expect(store().messages.map((m) => m.id)).toEqual(['m1']);
    expect([...store().staleEntities]).toEqual(['conversations']);

    online = true;
    await store().loadConversations();
    expect(store().isShowingCachedData).toBe(false);
  });

  it('lets the latest of two overlapping loads decide', async () => {
    const answers: ((response: Response) => void)[] = [];
    fakeFetch(
      routes({
        'GET /api/v1/conversations': () =>
          new Promise<Response>((resolve) => answers.push(resolve)),
      }),
    );
    const first = store().setConversationSearch('a');
    const second = store().setConversationSearch('ab');
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1]?.(json({ items: [], total: 0 }));
    await second;
    answers[0]?.(json({ items: [conversation('stale')], total: 1 }));
    await first;

    expect(store().conversations).toEqual([]);
  });
});

describe('the list, page by page', () => {
  // The service's order: latest activity first. `server` is the whole list for "all".
  const at = (minute: number) =>
    `2026-02-02T${String(10 + Math.floor(minute / 60)).padStart(2, '0')}:${String(minute % 60).padStart(2, '0')}:00Z`;
  const row = (n: number, minute = 1000 - n) => ({
    ...conversation(`c${n}`),
    last_message_at: at(minute),
  });
  const ids = () => store().conversations.map((c) => c.id);
  const range = (from: number, to: number) =>
    Array.from({ length: to - from + 1 }, (_, i) => `c${from + i}`);

  function serve(server: () => ConversationWire[], unreadOnly: () => ConversationWire[] = server) {
    return fakeFetch(
      routes({
        'GET /api/v1/conversations': (_, query) => {
          const rows = query.get('unread_only') ? unreadOnly() : server();
          const offset = Number(query.get('offset'));
          const items = rows.slice(offset, offset + Number(query.get('limit')));
          return json({ items, total: rows.length });
        },
        'GET /api/v1/conversations/c1/messages': thread('c1', 'm1'),
      }),
    );
  }

  it('scrolls in the rest with the filters kept, and a reload keeps what was scrolled in', async () => {
    let rows = Array.from({ length: 150 }, (_, i) => row(i + 1));
    const { sent } = serve(
      () => rows,
      () => rows.slice(0, 45),
    );
    await store().loadConversations();
    expect(store()).toMatchObject({ conversationTotal: 150 });

    expect(await store().loadMoreConversations()).toBe(true);
    expect(await store().loadMoreConversations()).toBe(false);
    expect(ids()).toEqual(range(1, 150));
    expect(calls(sent).filter((c) => c.startsWith('GET /api/v1/conversations?'))).toEqual([
      'GET /api/v1/conversations?limit=40&offset=0',
      'GET /api/v1/conversations?limit=100&offset=40',
      'GET /api/v1/conversations?limit=100&offset=140',
    ]);
    sent.length = 0;
    expect(await store().loadMoreConversations()).toBe(false);
    expect(sent).toEqual([]);

    // c120 is written to: it rises to the top, and a reload of the first page keeps the rest
    // where the service has them.
    rows = [row(120, 2000), ...rows.filter((c) => c.id !== 'c120')];
    await store().loadConversations();
    expect(ids()).toEqual(['c120', ...range(1, 119), ...range(121, 150)]);

    // Another filter starts again from its first page, and scrolls in with that filter.
    await store().setConversationFilter('unread');
    expect(ids()).toEqual(['c120', ...range(1, 39)]);
    await store().loadMoreConversations();
    expect(ids()).toEqual(['c120', ...range(1, 44)]);
    expect(calls(sent).at(-1)).toBe(
      'GET /api/v1/conversations?unread_only=true&limit=100&offset=40',
    );
  });

  it('a page arriving after a reload has begun is left to the reload', async () => {
    const rows = Array.from({ length: 90 }, (_, i) => row(i + 1));
    const waiting: (() => void)[] = [];
    fakeFetch(
      routes({
        'GET /api/v1/conversations': async (_, query) => {
          const offset = Number(query.get('offset'));
          if (offset > 0) await new Promise<void>((resolve) => waiting.push(resolve));
          const items = rows.slice(offset, offset + Number(query.get('limit')));
          return json({ items, total: rows.length });
        },
        'GET /api/v1/conversations/c1/messages': thread('c1', 'm1'),
      }),
    );
    await store().loadConversations();
    const more = store().loadMoreConversations();
    await vi.waitFor(() => expect(waiting).toHaveLength(1));
    await store().setConversationSearch('a');
    waiting[0]?.();

    expect(await more).toBe(false);
    expect(ids()).toEqual(range(1, 40));
  });
});

describe('selecting a conversation', () => {
  it('with nothing unread sends no read request and no reload', async () => {
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/conversations': list(conversation('c1'), conversation('c2')),
        'GET /api/v1/conversations/c1/messages': thread('c1', 'm1'),
        'GET /api/v1/conversations/c2/messages': thread('c2', 'm2'),
      }),
    );
    await store().loadConversations();
    sent.length = 0;

    await store().selectConversation('c2');

    expect(calls(sent)).toEqual(['GET /api/v1/conversations/c2/messages']);
    expect(store().selectedConversationId).toBe('c2');
  });

  it('with unread messages marks it read and reloads', async () => {
    let unread = 3;
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/conversations': () => list(conversation('c1'), conversation('c2', unread))(),
        'GET /api/v1/conversations/c1/messages': thread('c1', 'm1'),
        'GET /api/v1/conversations/c2/messages': thread('c2', 'm2'),
        'POST /api/v1/conversations/c2/read': () => {
          unread = 0;
          return json(conversation('c2'));
        },
      }),
    );
    await store().loadConversations();
    sent.length = 0;

    await store().selectConversation('c2');

    expect(calls(sent)).toEqual([
      'GET /api/v1/conversations/c2/messages',
      'POST /api/v1/conversations/c2/read',
      'GET /api/v1/conversations?limit=40&offset=0',
      'GET /api/v1/conversations/c2/messages',
    ]);
    expect(store().conversations[1]?.unreadCount).toBe(0);
  });

  it('chosen before the list is held (opened from its address), it is marked read once listed', async () => {
    let unread = 2;
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/conversations': () => list(conversation('c1'), conversation('c2', unread))(),
        'GET /api/v1/conversations/c1/messages': thread('c1', 'm1'),
        'GET /api/v1/conversations/c2/messages': thread('c2', 'm2'),
        'POST /api/v1/conversations/c2/read': () => {
          unread = 0;
          return json(conversation('c2'));
        },
      }),
    );

    await store().selectConversation('c2');
    await store().loadConversations();
    await vi.waitFor(() => expect(store().conversations[1]?.unreadCount).toBe(0));

    expect(calls(sent).filter((call) => call.startsWith('POST'))).toEqual([
      'POST /api/v1/conversations/c2/read',
    ]);
    expect(store().selectedConversationId).toBe('c2');
  });

  it('a thread that will not load is reported and the selection stays', async () => {
    fakeFetch(routes({}));
    await store().selectConversation('c9');
    expect(store().selectedConversationId).toBe('c9');
    expect(store().toast).toMatchObject({
      tone: 'error',
      title: 'Thread unavailable',
      body: 'Could not load messages.',
    });
  });
});

describe('reading a thread ahead of its selection', () => {
  // Each case: what happens between the read ahead and the selection, and the reads of the
  // thread that must reach the service in all (one means the selection took the early read up).
  const cases: Array<[string, (id: string) => Promise<void> | void, number]> = [
    ['nothing: the selection takes the early read up', () => undefined, 1],
    [
      'asked again for the same thread (the click, then the address)',
      (id) => store().readThreadAhead(id),
      1,
    ],
    [
      'a message arriving in the thread meanwhile: read again',
      (id) => store().receiveMessage(messageFromWire(message('live', id))),
      2,
    ],
    [
      'another thread selected first: its own read, and this one read again',
      async () => store().selectConversation('ra-other'),
      2,
    ],
  ];
  it.each(cases)('%s', async (_, between, reads) => {
    const id = `ra-${reads}-${_.length}`;
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/conversations': list(conversation(id), conversation('ra-other')),
        [`GET /api/v1/conversations/${id}/messages`]: thread(id, `${id}-m1`, `${id}-m2`),
        'GET /api/v1/conversations/ra-other/messages': thread('ra-other', 'ra-other-m1'),
      }),
    );
    await store().loadConversations();
    sent.length = 0;

    void store().readThreadAhead(id);
    await between(id);
    await store().selectConversation(id);

    expect(
      calls(sent).filter((call) => call === `GET /api/v1/conversations/${id}/messages`),
    ).toHaveLength(reads);
    expect(store().selectedConversationId).toBe(id);
    expect(
      store()
        .messages.filter((m) => m.conversationId === id)
        .map((m) => m.id),
    ).toEqual(expect.arrayContaining([`${id}-m1`, `${id}-m2`]));
  });

  it('holds the thread as soon as it lands, unless the thread changed meanwhile', async () => {
    const waiting: Array<(response: Response) => void> = [];
    const answer = async (response: Response) => {
      await vi.waitFor(() => expect(waiting).toHaveLength(1));
      waiting.shift()?.(response);
    };
    fakeFetch(
      routes({
        'GET /api/v1/conversations': list(conversation('ra-held'), conversation('ra-late')),
        'GET /api/v1/conversations/ra-held/messages': thread('ra-held', 'ra-held-m1'),
        'GET /api/v1/conversations/ra-late/messages': () =>
          new Promise<Response>((resolve) => waiting.push(resolve)),
      }),
    );
    await store().loadConversations();

    // Landed before anything selects it: held already, the selection still to come.
    const first = store().readThreadAhead('ra-late');
    await answer(thread('ra-late', 'ra-late-m1')());
    await first;
    expect(store().messages.map((m) => m.id)).toContain('ra-late-m1');
    expect(store().selectedConversationId).toBe('ra-held');

    // A customer writes in while a second early read is on its way: the read, older than the
    // message, must not put the thread back without it.
    await store().selectConversation('ra-late');
    const second = store().readThreadAhead('ra-late');
    await store().receiveMessage(messageFromWire(message('ra-late-m2', 'ra-late')));
    await answer(thread('ra-late', 'ra-late-m1')());
    await second;
    expect(
      store()
        .messages.filter((m) => m.conversationId === 'ra-late')
        .map((m) => m.id),
    ).toEqual(['ra-late-m1', 'ra-late-m2']);
  });

  it('an early read that failed is not taken up: the selection asks again and holds the thread', async () => {
    let answers = 0;
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/conversations/ra-fail/messages': () =>
          ++answers === 1 ? json({ detail: 'busy' }, 503) : thread('ra-fail', 'ra-fail-m1')(),
      }),
    );

    await store().readThreadAhead('ra-fail');
    await store().selectConversation('ra-fail');

    expect(calls(sent)).toEqual([
      'GET /api/v1/conversations/ra-fail/messages',
      'GET /api/v1/conversations/ra-fail/messages',
    ]);
    expect(store().messages.map((m) => m.id)).toContain('ra-fail-m1');
    expect(store().toast).toBeNull();
  });

  it('is taken up once: opening the thread again later reads it afresh', async () => {
    const { sent } = fakeFetch(
      routes({ 'GET /api/v1/conversations/ra-once/messages': thread('ra-once', 'ra-once-m1') }),
    );

    void store().readThreadAhead('ra-once');
    await store().selectConversation('ra-once');
    await store().selectConversation('ra-once');

    expect(calls(sent)).toEqual([
      'GET /api/v1/conversations/ra-once/messages',
      'GET /api/v1/conversations/ra-once/messages',
    ]);
  });
});

describe('changes', () => {
  async function loaded(extra: Record<string, RouteAnswer> = {}) {
    const fake = fakeFetch(
      routes({
        'GET /api/v1/conversations': list(conversation('c1')),
        'GET /api/v1/conversations/c1/messages': thread('c1', 'm1'),
        ...extra,
      }),
    );
    await store().loadConversations();
    fake.sent.length = 0;
    return fake;
  }

  it.each([
    ['whitespace only', 'c1', '  \n\t ', true],
    ['an unknown conversation', 'c9', 'Hello', true],
    ['no session', 'c1', 'Hello', false],
  ])('sends nothing for %s', async (_, conversationId, text, signedIn) => {
    const { sent } = await loaded();
    if (signedIn) signIn();
    expect(await store().sendMockMessage(conversationId, text)).toBe(false);
    expect(sent).toEqual([]);
    expect(store().toast).toBeNull();
  });

  it('sends the trimmed text, appends the answer and reloads', async () => {
    const { sent } = await loaded({
      'POST /api/v1/conversations/c1/messages': () =>
        json(
          message('m9', 'c1', { direction: 'internal', message_type: 'internal_note', body: 'x' }),
          201,
        ),
    });
    signIn();

    expect(await store().sendMockMessage('c1', '  Call her back  ', 'internal_note')).toBe(true);

    expect(bodyOf(sent[0])).toEqual({ body: 'Call her back', message_type: 'internal_note' });
    expect(store().toast).toMatchObject({
      title: 'Message sent',
      body: 'Message delivered to backend.',
    });
    expect(calls(sent).slice(1)).toEqual([
      'GET /api/v1/conversations?limit=40&offset=0',
      'GET /api/v1/conversations/c1/messages',
    ]);
  });

  it('a sent message its live event brought first is held once', async () => {
    const sent = message('m9', 'c1', { body: 'Hi', status: 'sent' });
    let copiesBeforeReload = -1;
    await loaded({
      'POST /api/v1/conversations/c1/messages': () => {
        // The event overtakes the send's own answer.
        void store().receiveMessage(messageFromWire(sent));
        return json({ ...sent, status: 'queued' }, 201);
      },
      'GET /api/v1/conversations': () => {
        copiesBeforeReload = store().messages.filter((m) => m.id === 'm9').length;
        return list(conversation('c1'))();
      },
    });
    signIn();

    expect(await store().sendMockMessage('c1', 'Hi')).toBe(true);
    expect(copiesBeforeReload).toBe(1);
  });

  it('a refused send is reported and changes nothing', async () => {
    await loaded({
      'POST /api/v1/conversations/c1/messages': () => json({ detail: 'no' }, 422, 'Unprocessable'),
    });
    signIn();
    const before = store().messages;
    expect(await store().sendMockMessage('c1', 'Hello')).toBe(false);
    expect(store().messages).toBe(before);
    expect(store().toast).toMatchObject({ tone: 'error', title: 'Message failed' });
  });

  it('sends media as multipart without a JSON content type', async () => {
    const { sent } = await loaded({
      'POST /api/v1/conversations/c1/messages/media': () =>
        json(message('m7', 'c1', { message_type: 'image', direction: 'outbound' }), 201),
    });
    const file = new File(['png'], 'sofa.png', { type: 'image/png' });

    await store().sendMediaMessage('c1', { mediaType: 'image', caption: '', file });

    const form = sent[0]?.body as FormData;
    expect([...form.keys()]).toEqual(['media_type', 'file']);
    expect(form.get('media_type')).toBe('image');
    expect(sent[0]?.headers['Content-Type']).toBeUndefined();
    expect(store().toast?.title).toBe('Attachment sent');
  });

  it('retries a failed message in place', async () => {
    const { sent } = await loaded({
      'GET /api/v1/conversations/c1/messages': () =>
        json({ items: [message('m1', 'c1', { direction: 'outbound', status: 'failed' })] }),
      'POST /api/v1/conversations/c1/messages/m1/retry': () =>
        json(message('m1', 'c1', { direction: 'outbound', status: 'queued' })),
    });
    await store().loadConversations();
    sent.length = 0;

    await store().retryMessage('m1');

    expect(calls(sent)).toEqual(['POST /api/v1/conversations/c1/messages/m1/retry']);
    expect(store().messages.map((m) => m.status)).toEqual(['sending']);
    expect(store().toast).toMatchObject({ tone: 'info', title: 'Retry started' });
  });

  it.each([
    [undefined, null],
    ['', null],
    ['mem-1', 'mem-1'],
  ])('assigning %j sends membership_id %j', async (membershipId, sentId) => {
    const { sent } = await loaded({
      'POST /api/v1/conversations/c1/assign': () => json(conversation('c1')),
    });
    await store().assignConversation('c1', membershipId);
    expect(bodyOf(sent[0])).toEqual({ membership_id: sentId });
    expect(store().toast).toMatchObject({ tone: 'success', title: 'Assignment updated' });
  });

  it('changes the status and names it in the toast; a refusal is reported', async () => {
    let refuse = false;
    const { sent } = await loaded({
      'POST /api/v1/conversations/c1/status': () =>
        refuse
          ? json({ detail: 'no' }, 403, 'Forbidden')
          : json({ ...conversation('c1'), status: 'resolved' }),
    });
    await store().setConversationStatus('c1', 'resolved');
    expect(bodyOf(sent[0])).toEqual({ status: 'resolved' });
    expect(store().toast?.title).toBe('Conversation resolved');

    refuse = true;
    await store().setConversationStatus('c1', 'pending');
    expect(store().toast).toMatchObject({ tone: 'error', title: 'Status update failed' });
  });
});

describe('replies the service refuses, and drafts', () => {
  const disabled = 'Live sending is disabled (META_LIVE_MODE=false).';
  const closed = 'The 24-hour reply window is closed. Reply with an approved template.';
  const file = new File(['png'], 'sofa.png', { type: 'image/png' });
  const sends = {
    reply: ['POST /api/v1/conversations/c1/messages', () => store().sendMockMessage('c1', 'Hi')],
    media: [
      'POST /api/v1/conversations/c1/messages/media',
      () => store().sendMediaMessage('c1', { mediaType: 'image', caption: '', file }),
    ],
    retry: ['POST /api/v1/conversations/c1/messages/m1/retry', () => store().retryMessage('m1')],
  } as const;

  it.each<[keyof typeof sends, number, string, string]>([
    ['reply', 409, disabled, disabled],
    ['reply', 422, closed, closed],
    ['reply', 500, 'boom', 'Could not send message.'],
    ['media', 409, disabled, disabled],
    ['media', 422, closed, closed],
    ['media', 400, 'file: is empty', 'Could not send media attachment.'],
    ['retry', 409, disabled, disabled],
    ['retry', 422, closed, closed],
    ['retry', 502, 'bad gateway', 'Could not retry message.'],
  ])('a %s refused with %i shows %j', async (kind, status, detail, shown) => {
    const [route, send] = sends[kind];
    fakeFetch(
      routes({
        'GET /api/v1/conversations': list(conversation('c1')),
        'GET /api/v1/conversations/c1/messages': () =>
          json({ items: [message('m1', 'c1', { direction: 'outbound', status: 'failed' })] }),
        [route]: () => json({ detail }, status, 'Refused'),
      }),
    );
    signIn();
    await store().loadConversations();
    await send();
    expect(store().toast).toMatchObject({ tone: 'error', body: shown });
    expect(store().messages.map((m) => m.status)).toEqual(['failed']);
  });

  it('names the copilot draft a reply came from, and only then', async () => {
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/conversations': list(conversation('c1')),
        'GET /api/v1/conversations/c1/messages': thread('c1'),
        'POST /api/v1/conversations/c1/messages': () =>
          json(message('m2', 'c1', { direction: 'outbound', ai_draft_id: 'd1' }), 201),
      }),
    );
    signIn();
    await store().loadConversations();
    await store().sendMockMessage('c1', 'From the draft', 'text', { aiDraftId: 'd1' });
    await store().sendMockMessage('c1', 'By hand');
    const bodies = sent.filter((r) => r.method === 'POST').map(bodyOf);
    expect(bodies).toEqual([
      { body: 'From the draft', message_type: 'text', ai_draft_id: 'd1' },
      { body: 'By hand', message_type: 'text' },
    ]);
  });
});

describe('older messages', () => {
  it('a thread opened again keeps the older pages read before, and starts over when its newest page no longer reaches them', async () => {
    const at = (minute: number) => `2026-02-02T10:${String(minute).padStart(2, '0')}:00Z`;
    const m = (id: string, minute: number, extra: Partial<MessageWire> = {}) =>
      message(id, 'c1', {
        created_at: at(minute),
        direction: 'outbound',
        status: 'sent',
        ...extra,
      });
    const older: Record<string, { items: MessageWire[]; has_more: boolean }> = {
      m5: { items: [m('m3', 3), m('m4', 4)], has_more: true },
      m3: { items: [m('m1', 1), m('m2', 2)], has_more: false },
    };
    let newest = { items: [m('m5', 5), m('m6', 6)], has_more: true };
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/conversations': list(conversation('c1'), conversation('c2')),
        'GET /api/v1/conversations/c1/messages': (_, query) => {
          const before = query.get('before_id');
          return json(before ? older[before] : newest);
        },
        'GET /api/v1/conversations/c2/messages': thread('c2', 'x1'),
      }),
    );
    await store().loadConversations();
    await store().loadOlderMessages('c1');
    await store().loadOlderMessages('c1');
    await store().selectConversation('c2');
    const held = () =>
      store()
        .messages.filter((x) => x.conversationId === 'c1')
        .sort((a, b) => a.createdAt.localeCompare(b.createdAt));

    // Back to the thread after one more message: what was read stays, the newest page is fresh.
    newest = { items: [m('m6', 6, { status: 'read' }), m('m7', 7)], has_more: true };
    await store().selectConversation('c1');
    expect(held().map((x) => x.id)).toEqual(['m1', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7']);
    expect(held().find((x) => x.id === 'm6')?.status).toBe('read');
    sent.length = 0;
    expect(await store().loadOlderMessages('c1')).toBe(false);
    expect(sent).toEqual([]);

    // So many came in meanwhile that the newest page leaves a gap: the thread starts over there.
    newest = { items: [m('m20', 20), m('m21', 21)], has_more: true };
    await store().selectConversation('c2');
    await store().selectConversation('c1');
    expect(held().map((x) => x.id)).toEqual(['m20', 'm21']);
    older.m20 = { items: [m('m19', 19)], has_more: true };
    expect(await store().loadOlderMessages('c1')).toBe(true);
    expect(calls(sent).at(-1)).toBe('GET /api/v1/conversations/c1/messages?before_id=m20&limit=50');
  });

  it('pages back before the oldest held message until the start, and keeps it over a reload', async () => {
    const at = (minute: number) => `2026-02-02T10:${String(minute).padStart(2, '0')}:00Z`;
    const m = (id: string, minute: number) => message(id, 'c1', { created_at: at(minute) });
    const pages: Record<string, { items: ReturnType<typeof m>[]; has_more: boolean }> = {
      m5: { items: [m('m3', 3), m('m4', 4)], has_more: true },
      m3: { items: [m('m1', 1), m('m2', 2)], has_more: false },
    };
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/conversations': list(conversation('c1'), conversation('c2')),
        'GET /api/v1/conversations/c1/messages': (_, query) => {
          const before = query.get('before_id');
          return json(before ? pages[before] : { items: [m('m5', 5), m('m6', 6)], has_more: true });
        },
        'GET /api/v1/conversations/c2/messages': thread('c2', 'x1'),
      }),
    );
    await store().loadConversations();
    await store().selectConversation('c2');
    await store().selectConversation('c1');
    const held = () =>
      store()
        .messages.filter((x) => x.conversationId === 'c1')
        .map((x) => x.id);

    expect(await store().loadOlderMessages('c1')).toBe(true);
    expect(await store().loadOlderMessages('c1')).toBe(false);
    expect(held()).toEqual(['m1', 'm2', 'm3', 'm4', 'm5', 'm6']);
    // At the start of the thread nothing more is asked for.
    sent.length = 0;
    expect(await store().loadOlderMessages('c1')).toBe(false);
    expect(sent).toEqual([]);
    // Another thread's messages were never touched.
    expect(
      store()
        .messages.filter((x) => x.conversationId === 'c2')
        .map((x) => x.id),
    ).toEqual(['x1']);

    // A reload reads the newest page again and keeps the history it reaches.
    await store().loadConversations();
    expect(held()).toEqual(['m1', 'm2', 'm3', 'm4', 'm5', 'm6']);
  });
});
