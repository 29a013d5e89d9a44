import { ApiError } from '@/core/api-client';
import { chatWindow, copilotFailureText } from '@/features/copilot/chat';
import type { CopilotChatMessage } from '@/features/copilot/types';

const user = (content: string): CopilotChatMessage => ({ role: 'user', content });
const assistant = (content: string): CopilotChatMessage => ({ role: 'assistant', content });

/** u0 a0 u1 a1 … ending with the question `u<n>`. */
function chat(turns: number): CopilotChatMessage[] {
  const history: CopilotChatMessage[] = [];
  for (let turn = 0; turn < turns; turn += 1) history.push(user(`u${turn}`), assistant(`a${turn}`));
  history.push(user(`u${turns}`));
  return history;
}

const contents = (messages: CopilotChatMessage[]) => messages.map((m) => m.content);

describe('chatWindow', () => {
  it.each([
    {
      name: 'a short chat goes whole',
      history: chat(2),
      turns: 20,
      bytes: 1e6,
      first: 'u0',
      length: 5,
    },
    // 41 messages: the latest 20 would open on an answer, which is dropped.
    {
      name: 'a long chat sends its latest turns, from a question',
      history: chat(20),
      turns: 20,
      bytes: 1e6,
      first: 'u11',
      length: 19,
    },
    {
      name: 'a large history keeps to the byte limit',
      history: [user('x'.repeat(300)), assistant('y'.repeat(300)), user('z')],
      turns: 20,
      bytes: 400,
      first: 'z',
      length: 1,
    },
    {
      name: 'the latest question goes even when alone over the limit',
      history: [assistant('a'), user('q'.repeat(500))],
      turns: 20,
      bytes: 100,
      first: 'q'.repeat(500),
      length: 1,
    },
    {
      name: 'nothing said, nothing sent',
      history: [],
      turns: 20,
      bytes: 1e6,
      first: undefined,
      length: 0,
    },
  ])('$name', ({ history, turns, bytes, first, length }) => {
    const sent = chatWindow(history, turns, bytes);
    expect(sent).toHaveLength(length);
    expect(contents(sent)[0]).toBe(first);
    expect(sent.at(-1)).toBe(history.at(-1));
  });

  it('keeps the default window within the service’s 40 messages', () => {
    expect(chatWindow(chat(100)).length).toBeLessThanOrEqual(20);
  });
});

describe('copilotFailureText', () => {
  it.each([
    [
      new ApiError(504, 'The AI provider did not answer in time.'),
      'The AI provider did not answer in time.',
    ],
    [new ApiError(409, 'AI Copilot is not configured.'), 'AI Copilot is not configured.'],
    [new ApiError(502, ''), 'The service is temporarily unavailable. Please try again.'],
    [new ApiError(0, 'backend_unavailable'), 'An unexpected error occurred.'],
    [new Error('boom'), 'An unexpected error occurred. Please try again.'],
  ])('%s → %s', (error, text) => {
    expect(copilotFailureText(error)).toBe(text);
  });
});
