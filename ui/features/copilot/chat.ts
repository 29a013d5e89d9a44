// What of the chat on screen goes to the service. The screen keeps the whole history, but the
// service refuses more than 40 messages or a body over 1 MiB, so a long chat sends only its
// latest turns.
import { ApiError, describeApiFailure, detailText } from '@/core/api-client';
import type { CopilotChatMessage } from '@/features/copilot/types';

export const CHAT_TURNS_SENT = 20;
/** Well under the service's 1 MiB, leaving room for the JSON around the messages. */
export const CHAT_BYTES_SENT = 512 * 1024;

const encoder = new TextEncoder();
const sizeOf = (message: CopilotChatMessage) => encoder.encode(JSON.stringify(message)).byteLength;

/**
 * The latest messages of `history` within both limits, starting at a question so the model
 * never reads an answer without what it answered. The latest message always goes, whatever
 * its size: the service then says itself that it is too large.
 */
export function chatWindow(
  history: readonly CopilotChatMessage[],
  turns = CHAT_TURNS_SENT,
  bytes = CHAT_BYTES_SENT,
): CopilotChatMessage[] {
  const kept: CopilotChatMessage[] = [];
  let size = 0;
  for (let index = history.length - 1; index >= 0 && kept.length < turns; index -= 1) {
    const message = history[index] as CopilotChatMessage;
    size += sizeOf(message);
    if (kept.length > 0 && size > bytes) break;
    kept.unshift(message);
  }
  while (kept.length > 1 && kept[0]?.role === 'assistant') kept.shift();
  return kept;
}

/**
 * A failed copilot call in words: the service's own reason where it gave one (a provider that
 * failed or timed out, a copilot switched off), else the text for its status.
 */
export function copilotFailureText(error: unknown): string {
  if (error instanceof ApiError && error.status !== 0) {
    const detail = detailText(error.detail).trim();
    if (detail !== '') return detail;
  }
  return describeApiFailure(error);
}
