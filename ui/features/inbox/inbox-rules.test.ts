import { describe, expect, it } from 'vitest';
import {
  avatarColour,
  composerBlock,
  failureLabel,
  initialsOf,
  kindLabel,
  replyWindow,
  type ComposerState,
} from '@/features/inbox/inbox-rules';

describe('avatar colour', () => {
  // Expected values worked out apart from this code, with the shift truncated to 32 bits and
  // the sums left unbounded: the long and non-Latin names leave the 32-bit range on the way.
  it.each([
    ['', '#1a6b4a'],
    ['A', '#2c6b47'],
    ['Amina Wanjiku ', '#1a5276'],
    ['Baraka Otieno ', '#6b4226'],
    ['conv-17', '#2d5a8e'],
    ['Zoë 😀 Achieng ', '#7d3c98'],
    ['a'.repeat(40), '#1b4f72'],
  ])('%j → %s', (text, colour) => {
    expect(avatarColour(text)).toBe(colour);
  });
});

describe('initials', () => {
  it.each([
    ['Amina', 'Wanjiku', 'AW'],
    ['amina wanjiku', '', 'aw'],
    ['  Baraka   Otieno Ouma', '', 'BO'],
    ['Cher', '', 'C'],
    ['', '', ''],
  ])('%j %j → %j', (first, last, expected) => {
    expect(initialsOf(first, last)).toBe(expected);
  });
});

describe('failure label', () => {
  it.each([
    ['Invalid CONFIGURATION for the phone number', 'Configuration error'],
    ['Recipient phone not on WhatsApp', 'Recipient error'],
    ['User opted out', 'Recipient error'],
    ['Template paused: rate too low', 'Template error'],
    ['Rate limit hit', 'Rate limited'],
    ['Daily limit reached by provider', 'Rate limited'],
    ['Provider rejected the media', 'Provider rejected'],
    ['Network timeout talking to the provider', 'Provider rejected'],
    ['Network unreachable', 'Network error'],
    ['Simulated failure for the demo', 'Simulated failure (demo)'],
    ['', 'Unknown failure'],
    ['Something odd', 'Unknown failure'],
  ])('%j → %s', (reason, label) => {
    expect(failureLabel(reason)).toBe(label);
  });
});

describe('kind label', () => {
  it.each([
    [{ type: 'interactive', interactiveType: 'list_reply' }, 'List reply'],
    [{ type: 'interactive', interactiveType: 'button_reply' }, 'Quick reply'],
    [{ type: 'interactive' }, 'Quick reply'],
    [{ type: 'image' }, 'Image attachment'],
    [{ type: 'document' }, 'Document attachment'],
    [{ type: 'audio' }, 'Audio attachment'],
    [{ type: 'video' }, 'Video attachment'],
    [{ type: 'text' }, null],
    [{ type: 'sticker' }, null],
  ])('%o → %s', (message, label) => {
    expect(kindLabel(message)).toBe(label);
  });
});

describe('reply window', () => {
  const now = new Date('2026-03-10T12:00:00Z');
  it.each([
    ['2026-03-10T15:12:00Z', true, 'Window open — closes in 3 h 12 min'],
    ['2026-03-10T15:12:59Z', true, 'Window open — closes in 3 h 12 min'],
    ['2026-03-11T11:59:00Z', true, 'Window open — closes in 23 h 59 min'],
    ['2026-03-10T12:45:00Z', true, 'Window open — closes in 45 min'],
    ['2026-03-10T14:00:00Z', true, 'Window open — closes in 2 h 0 min'],
    ['2026-03-10T12:00:30Z', true, 'Window open — closes in less than 1 min'],
    ['2026-03-10T12:00:00Z', false, 'Window closed — reply with a template'],
    ['2026-03-09T08:00:00Z', false, 'Window closed — reply with a template'],
    [undefined, false, 'Window closed — reply with a template'],
    ['not a time', false, 'Window closed — reply with a template'],
  ])('expiring %s', (expiresAt, open, text) => {
    expect(replyWindow(expiresAt, now)).toEqual({ open, text });
  });
});

describe('what the composer may submit', () => {
  const base: ComposerState = {
    mode: 'reply',
    text: 'Your order left today',
    hasFile: false,
    saving: false,
    sendMode: 'simulated',
    windowOpen: true,
  };
  it.each<[string, Partial<ComposerState>, boolean]>([
    ['a reply in simulated mode', {}, true],
    ['a reply in live mode', { sendMode: 'live' }, true],
    ['an attachment without text', { text: '', hasFile: true }, true],
    ['a reply with sending disabled', { sendMode: 'disabled' }, false],
    ['a reply before the sending mode is known', { sendMode: null }, false],
    ['a reply outside the window', { windowOpen: false }, false],
    ['an attachment outside the window', { text: '', hasFile: true, windowOpen: false }, false],
    ['a blank reply', { text: '  \n ' }, false],
    ['while saving', { saving: true }, false],
    [
      'a note with sending disabled and the window closed',
      { mode: 'note', sendMode: 'disabled', windowOpen: false },
      true,
    ],
    ['a note before the sending mode is known', { mode: 'note', sendMode: null }, true],
    ['a whitespace note', { mode: 'note', text: ' \t\n' }, false],
  ])('%s', (_, change, allowed) => {
    expect(composerBlock({ ...base, ...change }) === null).toBe(allowed);
  });
});
