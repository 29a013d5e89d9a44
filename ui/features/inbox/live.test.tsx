import { renderHook } from '@testing-library/react';
import { useAppStore } from '@/app/store';
import { setAccessToken } from '@/core/api-client';
import { liveEvents } from '@/core/live-events';
import { useLiveEventStream } from '@/core/use-live-events';
import { useInboxLiveUpdates } from '@/features/inbox/live';
import { conversationFromWire, messageFromWire } from '@/features/inbox/mappers';
import { conversationWire, messageWire } from '@/test/wire/inbox';
import { fakeFetch, heldStream, json, type HeldStream } from '@/test/fetch-fake';
import { calls, routes } from '@/test/routes-fake';

const store = () => useAppStore.getState();

/** The inbox as the stream finds it: three conversations, the middle one's thread open. */
function holdInbox() {
  const conversations = ['c1', 'c2', 'c3'].map((id) => conversationFromWire(conversationWire(id)));
  useAppStore.setState({
    conversations,
    visibleConversations: conversations,
    selectedConversationId: 'c2',
    messages: [
      messageFromWire(messageWire('m1', 'c2', { direction: 'outbound', status: 'queued' })),
    ],
    conversationState: 'success',
  });
}

/** The stream open through the workspace's hooks, as the signed-in inbox holds it. */
async function openStream() {
  setAccessToken('tok-1');
  let stream: HeldStream | undefined;
  const service = fakeFetch(
    routes({
      'GET /api/v1/events': () => {
        stream = heldStream();
        return stream.response;
      },
      'GET /api/v1/conversations': () =>
        json({ items: [conversationWire('c4'), conversationWire('c1')], total: 2 }),
      'GET /api/v1/conversations/c4/messages': () => json({ items: [], has_more: false }),
    }),
  );
  renderHook(() => {
    useLiveEventStream(true);
    useInboxLiveUpdates();
  });
  await vi.waitFor(() => expect(store().liveUpdates).toBe('live'));
  let id = 0;
  const send = async (event: string, data: unknown) => {
    id += 1;
    (stream as HeldStream).write(`id: ${id}\nevent: ${event}\ndata: ${JSON.stringify(data)}\n\n`);
    // Events are applied as they are read, before the stream moves on.
    await vi.waitFor(() => expect(liveEvents.lastEventId).toBe(String(id)));
  };
  return { ...service, send };
}

const ids = <T extends { id: string }>(list: readonly T[]) => list.map((record) => record.id);

describe('the inbox applies live events', () => {
  it.each([
    {
      name: 'a customer writes in the open thread: appended, raised, unread',
      event: 'message.created',
      data: {
        conversation_id: 'c2',
        message: messageWire('m9', 'c2', { body: 'Is it in stock?' }),
      },
      order: ['c2', 'c1', 'c3'],
      messages: [
        ['m1', 'sending'],
        ['m9', 'read'],
      ],
      changed: { id: 'c2', unreadCount: 1, lastMessagePreview: 'Is it in stock?' },
    },
    {
      name: 'a message in a thread not held: only the list moves',
      event: 'message.created',
      data: { conversation_id: 'c3', message: messageWire('m8', 'c3') },
      order: ['c3', 'c1', 'c2'],
      messages: [['m1', 'sending']],
      changed: { id: 'c3', unreadCount: 1, lastMessagePreview: 'message m8' },
    },
    {
      name: 'our own reply arriving again is not doubled, nor unread',
      event: 'message.created',
      data: {
        conversation_id: 'c2',
        message: messageWire('m1', 'c2', { direction: 'outbound', status: 'sent' }),
      },
      order: ['c2', 'c1', 'c3'],
      messages: [['m1', 'sent']],
      changed: { id: 'c2', unreadCount: 0 },
    },
    {
      name: 'a status change advances the ticks in place',
      event: 'message.status',
      data: {
        conversation_id: 'c2',
        message: messageWire('m1', 'c2', { direction: 'outbound', status: 'delivered' }),
      },
      order: ['c1', 'c2', 'c3'],
      messages: [['m1', 'delivered']],
      changed: { id: 'c2', unreadCount: 0 },
    },
    {
      name: 'a status of a message not held changes nothing',
      event: 'message.status',
      data: { conversation_id: 'c3', message: messageWire('m7', 'c3', { status: 'read' }) },
      order: ['c1', 'c2', 'c3'],
      messages: [['m1', 'sending']],
      changed: { id: 'c3', unreadCount: 0 },
    },
    {
      name: 'an assignment made elsewhere replaces the conversation where it stands',
      event: 'conversation.updated',
      data: {
        conversation: {
          ...conversationWire('c3', 2),
          assigned_membership_id: 'm-kiprono',
          status: 'pending',
        },
      },
      order: ['c1', 'c2', 'c3'],
      messages: [['m1', 'sending']],
      changed: {
        id: 'c3',
        unreadCount: 2,
        status: 'pending',
        assignment: { agentId: 'm-kiprono' },
      },
    },
    {
      name: 'a malformed event is passed over',
      event: 'message.created',
      data: { conversation_id: 'c2', message: { body: 'no id' } },
      order: ['c1', 'c2', 'c3'],
      messages: [['m1', 'sending']],
      changed: { id: 'c2', unreadCount: 0 },
    },
  ])('$name', async ({ event, data, order, messages, changed }) => {
    holdInbox();
    const { sent, send } = await openStream();
    await send(event, data);

    expect(ids(store().conversations)).toEqual(order);
    expect(ids(store().visibleConversations)).toEqual(order);
    expect(store().messages.map((m) => [m.id, m.status])).toEqual(messages);
    expect(store().conversations.find((c) => c.id === changed.id)).toMatchObject(changed);
    expect(calls(sent)).toEqual(['GET /api/v1/events']);
  });

  it.each([
    [
      'a message in a conversation the list does not hold',
      'message.created',
      { conversation_id: 'c4', message: messageWire('m5', 'c4') },
    ],
    ['a resync after missed events', 'resync', {}],
  ])('%s reloads the list once', async (_, event, data) => {
    holdInbox();
    useAppStore.setState({ selectedConversationId: null });
    const { sent, send } = await openStream();
    await send(event, data);
    await vi.waitFor(() => expect(ids(store().conversations)).toEqual(['c4', 'c1']));
    expect(calls(sent)).toEqual([
      'GET /api/v1/events',
      'GET /api/v1/conversations?limit=40&offset=0',
      'GET /api/v1/conversations/c4/messages',
    ]);
  });
});

it('before the inbox is opened, events load nothing', async () => {
  const { sent, send } = await openStream();
  await send('message.created', { conversation_id: 'c4', message: messageWire('m5', 'c4') });
  await send('resync', {});
  expect(calls(sent)).toEqual(['GET /api/v1/events']);
  expect(store().conversations).toEqual([]);
});
