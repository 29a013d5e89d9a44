import {
  conversationFromWire,
  conversationListQuery,
  mergeConversationHead,
  mergeMessages,
  messageFromWire,
  messagePageFromWire,
  messagingStatusFromWire,
  type MessageWire,
} from '@/features/inbox/mappers';
import { QUICK_FILTERS, type Conversation, type Message } from '@/features/inbox/types';

const messageWire: MessageWire = {
  id: 'm1',
  conversation_id: 'c1',
  customer_id: 'cus-1',
  direction: 'outbound',
  message_type: 'text',
  body: 'Karibu!',
  created_at: '2026-02-01T09:00:00Z',
  sender_user_id: null,
  status: 'queued',
  simulated: true,
  failure_reason: null,
  interactive_type: null,
  interactive_reply_id: null,
  interactive_title: null,
  interactive_description: null,
};

describe('message tables', () => {
  it.each([
    ['outbound', 'outgoing'],
    ['inbound', 'incoming'],
    ['internal', 'system'],
    ['sideways', 'outgoing'],
    ['', 'outgoing'],
    ['toString', 'outgoing'],
  ])('direction %s → %s', (direction, held) => {
    expect(messageFromWire({ ...messageWire, direction }).direction).toBe(held);
  });

  it.each([
    ['queued', 'sending'],
    ['sent', 'sent'],
    ['delivered', 'delivered'],
    ['read', 'read'],
    ['failed', 'failed'],
    ['received', 'read'],
    ['bounced', 'sent'],
    ['constructor', 'sent'],
  ])('status %s → %s', (status, held) => {
    expect(messageFromWire({ ...messageWire, status }).status).toBe(held);
  });

  it.each([
    ['internal_note', 'system'],
    ['image', 'image'],
    ['interactive', 'interactive'],
    ['sticker', 'sticker'],
  ])('type %s → %s', (type, held) => {
    expect(messageFromWire({ ...messageWire, message_type: type }).type).toBe(held);
  });

  it('an internal note is held as a system message', () => {
    const note = messageFromWire({
      ...messageWire,
      direction: 'internal',
      message_type: 'internal_note',
    });
    expect(note).toMatchObject({ direction: 'system', type: 'system' });
  });

  it('leaves null fields absent and keeps the set ones', () => {
    expect(Object.keys(messageFromWire(messageWire)).sort()).toEqual(
      [
        'body',
        'conversationId',
        'createdAt',
        'customerId',
        'direction',
        'id',
        'simulated',
        'status',
        'type',
      ].sort(),
    );
    expect(
      messageFromWire({
        ...messageWire,
        direction: 'inbound',
        message_type: 'interactive',
        status: 'failed',
        sender_user_id: 'u1',
        failure_reason: 'Recipient unavailable',
        interactive_type: 'list_reply',
        interactive_reply_id: 'opt-2',
        interactive_title: 'Deliver on Saturday',
        interactive_description: 'Nairobi CBD',
      }),
    ).toMatchObject({
      senderId: 'u1',
      failedReason: 'Recipient unavailable',
      interactiveType: 'list_reply',
      interactiveReplyId: 'opt-2',
      interactiveTitle: 'Deliver on Saturday',
      interactiveDescription: 'Nairobi CBD',
    });
  });
});

describe('conversation from the wire', () => {
  const wire = {
    id: 'c1',
    customer_id: 'cus-1',
    status: 'open',
    assigned_membership_id: 'mem-1',
    last_message_preview: 'Is the sofa in stock?',
    last_message_at: '2026-02-02T10:00:00Z',
    unread_count: 2,
    created_at: '2026-02-01T09:00:00Z',
  };

  it('maps every field', () => {
    expect(conversationFromWire(wire)).toEqual({
      id: 'c1',
      customerId: 'cus-1',
      status: 'open',
      assignment: { agentId: 'mem-1' },
      lastMessagePreview: 'Is the sofa in stock?',
      lastMessageAt: '2026-02-02T10:00:00Z',
      unreadCount: 2,
      createdAt: '2026-02-01T09:00:00Z',
    });
  });

  it('falls back for a conversation without messages or agent', () => {
    expect(
      conversationFromWire({
        ...wire,
        assigned_membership_id: null,
        last_message_preview: null,
        last_message_at: null,
      }),
    ).toMatchObject({
      assignment: {},
      lastMessagePreview: '',
      lastMessageAt: '2026-02-01T09:00:00Z',
    });
  });

  it('carries the customer it names and the reply window when the service sends them', () => {
    const carried = {
      customer_display_name: 'Amina Wanjiku',
      customer_phone: '+254700000001',
      last_inbound_at: '2026-02-02T10:00:00Z',
      window_expires_at: '2026-02-03T10:00:00Z',
    };
    expect(conversationFromWire({ ...wire, ...carried })).toMatchObject({
      customerName: 'Amina Wanjiku',
      customerPhone: '+254700000001',
      lastInboundAt: '2026-02-02T10:00:00Z',
      windowExpiresAt: '2026-02-03T10:00:00Z',
    });
    const none = conversationFromWire({
      ...wire,
      customer_display_name: '',
      customer_phone: null,
      last_inbound_at: null,
      window_expires_at: null,
    });
    for (const field of ['customerName', 'customerPhone', 'lastInboundAt', 'windowExpiresAt']) {
      expect(none).not.toHaveProperty(field);
    }
  });
});

describe('messaging status and message pages', () => {
  it.each([
    ['simulated', 'simulated'],
    ['live', 'live'],
    ['disabled', 'disabled'],
    // A mode this client does not know must not let replies through.
    ['turbo', 'disabled'],
  ])('send mode %s → %s', (mode, held) => {
    expect(
      messagingStatusFromWire({
        send_mode: mode,
        whatsapp_provider_transport: 'cloud',
        meta_live_mode: true,
        meta_allow_live_send: false,
      }),
    ).toEqual({
      sendMode: held,
      transport: 'cloud',
      metaLiveMode: true,
      metaAllowLiveSend: false,
    });
  });

  it('reads the cursor of an older page and none at the start of a thread', () => {
    const items = [{ ...messageWire, ai_draft_id: 'd1' }];
    expect(messagePageFromWire({ items, has_more: true, next_cursor: 'm1' })).toMatchObject({
      items: [{ id: 'm1', aiDraftId: 'd1' }],
      hasMore: true,
      nextCursor: 'm1',
    });
    expect(messagePageFromWire({ items: [], next_cursor: null })).toEqual({
      items: [],
      hasMore: false,
    });
  });
});

describe('list query', () => {
  it.each<[(typeof QUICK_FILTERS)[number], string]>([
    ['all', 'limit=40&offset=0'],
    ['open', 'status=open&limit=40&offset=0'],
    ['pending', 'status=pending&limit=40&offset=0'],
    ['resolved', 'status=resolved&limit=40&offset=0'],
    ['unread', 'unread_only=true&limit=40&offset=0'],
    ['mine', 'assigned_only=true&limit=40&offset=0'],
    ['unassigned', 'unassigned=true&limit=40&offset=0'],
  ])('quick filter %s → %s', (filter, expected) => {
    expect(conversationListQuery({ search: '', filter }).toString()).toBe(expected);
  });

  it('puts the search first, as typed', () => {
    expect(conversationListQuery({ search: ' sofa ', filter: 'unread' }).toString()).toBe(
      'search=+sofa+&unread_only=true&limit=40&offset=0',
    );
  });
});

describe('message merge', () => {
  const m = (id: string, conversationId: string, minute = 0) =>
    ({
      id,
      conversationId,
      createdAt: `2026-02-02T10:${String(minute).padStart(2, '0')}:00Z`,
    }) as Message;
  const page = (hasMore: boolean, ...items: Message[]) => ({ items, hasMore });
  const ids = (messages: Message[]) => messages.map((x) => x.id);

  it('replaces one conversation’s messages and keeps the others in place', () => {
    const held = [m('a1', 'A'), m('b1', 'B'), m('a2', 'A'), m('c1', 'C')];
    expect(ids(mergeMessages(held, 'A', page(false, m('a2', 'A'), m('a3', 'A'))))).toEqual([
      'b1',
      'c1',
      'a2',
      'a3',
    ]);
    expect(ids(mergeMessages(held, 'B', page(false)))).toEqual(['a1', 'a2', 'c1']);
  });

  it.each([
    [
      'reaches the held history: it stays',
      page(true, m('a3', 'A', 3), m('a4', 'A', 4)),
      ['a1', 'a2', 'a3', 'a4'],
    ],
    [
      'leaves a gap: the thread starts over',
      page(true, m('a8', 'A', 8), m('a9', 'A', 9)),
      ['a8', 'a9'],
    ],
    [
      'covers a held message it no longer holds: the page decides its range',
      page(true, m('a2', 'A', 2), m('a4', 'A', 4)),
      ['a1', 'a2', 'a4'],
    ],
    [
      'is the whole thread: it alone counts',
      page(false, m('a2', 'A', 2), m('a4', 'A', 4)),
      ['a2', 'a4'],
    ],
  ])('a newest page that %s', (_, fresh, expected) => {
    const held = [m('a1', 'A', 1), m('a2', 'A', 2), m('a3', 'A', 3), m('b1', 'B', 5)];
    expect(ids(mergeMessages(held, 'A', fresh))).toEqual(['b1', ...expected]);
  });
});

describe('the list read again from its first page', () => {
  const c = (id: string, at = '2026-02-02T10:00:00Z') =>
    ({ id, lastMessageAt: at }) as Conversation;
  const ids = (list: Conversation[]) => list.map((x) => x.id);
  const held = [c('a'), c('b'), c('c'), c('d'), c('e')];

  it.each([
    ['keeps the rows below the page', [c('a'), c('b')], false, ['a', 'b', 'c', 'd', 'e']],
    [
      'puts a row that rose at the top, once',
      [c('d', 'later'), c('a'), c('b')],
      false,
      ['d', 'a', 'b', 'c', 'e'],
    ],
    [
      'drops a row above the page’s end that left it',
      [c('a'), c('c')],
      false,
      ['a', 'c', 'd', 'e'],
    ],
    ['starts again when the page’s last row moved', [c('x'), c('b', 'later')], false, ['x', 'b']],
    ['starts again when the page’s last row is new', [c('a'), c('x')], false, ['a', 'x']],
    ['holds the page alone when it is the whole list', [c('a'), c('b')], true, ['a', 'b']],
  ])('%s', (_, fresh, complete, expected) => {
    expect(ids(mergeConversationHead(held, fresh, complete))).toEqual(expected);
  });
});
