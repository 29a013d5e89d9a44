// The inbox's presentation rules, kept pure so each can be checked on its own: avatar colours,
// the labels of a message, the reply window and what the composer may submit.
import type { Message, SendMode } from '@/features/inbox/types';

export const AVATAR_PALETTE = [
  '#1a6b4a',
  '#2d5a8e',
  '#7b3f6e',
  '#5a3e1b',
  '#1b4f72',
  '#2c6b47',
  '#6b4226',
  '#1a5276',
  '#7d3c98',
  '#1f618d',
] as const;

/**
 * A stable colour for a name. The shift truncates to a 32-bit integer while the sums do not,
 * so the same name always lands on the same colour wherever it is drawn.
 */
export function avatarColour(text: string): string {
  let h = 0;
  for (let i = 0; i < text.length; i += 1) {
    h = text.charCodeAt(i) + ((h << 5) - h);
  }
  return AVATAR_PALETTE[Math.abs(h) % AVATAR_PALETTE.length] ?? AVATAR_PALETTE[0];
}

/**
 * Two letters for an avatar, in the case they were typed. The service keeps a customer's whole
 * name in one field, so a single name gives its first two words' letters.
 */
export function initialsOf(firstName: string, lastName: string): string {
  if (lastName !== '') return firstName.charAt(0) + lastName.charAt(0);
  const words = firstName.trim().split(/\s+/);
  return (words[0]?.charAt(0) ?? '') + (words[1]?.charAt(0) ?? '');
}

const failureKinds: ReadonlyArray<readonly [readonly string[], string]> = [
  [['config'], 'Configuration error'],
  [['recipient', 'phone', 'opt'], 'Recipient error'],
  [['template'], 'Template error'],
  [['rate', 'limit'], 'Rate limited'],
  [['provider', 'reject'], 'Provider rejected'],
  [['network', 'timeout'], 'Network error'],
  [['simulated', 'simulation'], 'Simulated failure (demo)'],
];

/** What a provider's failure text means to an agent; the first matching kind wins. */
export function failureLabel(reason: string): string {
  const text = reason.toLowerCase();
  for (const [words, label] of failureKinds) {
    if (words.some((word) => text.includes(word))) return label;
  }
  return 'Unknown failure';
}

const attachmentTypes = new Set(['image', 'document', 'audio', 'video']);

/** The line above a message's body, or null for plain text and notes. */
export function kindLabel(message: Pick<Message, 'type' | 'interactiveType'>): string | null {
  if (message.type === 'interactive') {
    return message.interactiveType === 'list_reply' ? 'List reply' : 'Quick reply';
  }
  if (attachmentTypes.has(message.type)) {
    return `${message.type.charAt(0).toUpperCase()}${message.type.slice(1)} attachment`;
  }
  return null;
}

export interface ReplyWindow {
  open: boolean;
  text: string;
}

/**
 * WhatsApp lets a business write freely only within a day of the customer's last message; the
 * service says until when. No time means the customer has not written yet.
 */
export function replyWindow(expiresAt: string | undefined, now: Date): ReplyWindow {
  const left = expiresAt ? Date.parse(expiresAt) - now.getTime() : NaN;
  if (!(left > 0)) return { open: false, text: 'Window closed — reply with a template' };
  const minutes = Math.floor(left / 60_000);
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  const span =
    minutes === 0 ? 'less than 1 min' : hours === 0 ? `${rest} min` : `${hours} h ${rest} min`;
  return { open: true, text: `Window open — closes in ${span}` };
}

export type ComposerMode = 'reply' | 'note';

export interface ComposerState {
  mode: ComposerMode;
  text: string;
  hasFile: boolean;
  saving: boolean;
  sendMode: SendMode | null;
  windowOpen: boolean;
}

/**
 * Why the composer may not submit, or null when it may. Notes are internal and always allowed;
 * a reply needs a service that sends and an open window, and never goes out before the
 * service's sending mode is known.
 */
export function composerBlock(state: ComposerState): string | null {
  if (state.saving) return 'Saving…';
  if (state.mode === 'note') {
    return state.text.trim() === '' ? 'Write a note first' : null;
  }
  if (state.sendMode === null) return 'Checking whether sending is available…';
  if (state.sendMode === 'disabled') return 'Live sending is disabled (META_LIVE_MODE=false)';
  if (!state.windowOpen) return 'The 24-hour reply window is closed. Reply with a template.';
  if (state.text.trim() === '' && !state.hasFile) return 'Write a reply or attach a file first';
  return null;
}

/** The media kind the service expects for a chosen file. */
export function mediaTypeOf(file: Pick<File, 'type'>): 'image' | 'audio' | 'video' | 'document' {
  if (file.type.startsWith('image/')) return 'image';
  if (file.type.startsWith('audio/')) return 'audio';
  if (file.type.startsWith('video/')) return 'video';
  return 'document';
}
