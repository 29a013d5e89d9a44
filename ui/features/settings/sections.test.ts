import type { PermissionKey } from '@/core/permissions';
import {
  resolveSection,
  searchSettings,
  searchSummary,
  SETTINGS_SECTIONS,
} from '@/features/settings/sections';

describe('resolving the address to a section', () => {
  it.each([
    [undefined, 'overview'],
    ['', 'overview'],
    ['general', 'profile'],
    ['workflows', 'tasks-tickets'],
    ['whatsapp', 'integrations'],
    ['business-hours', 'business-hours'],
    ['data', 'data'],
    ['anything-unknown', 'overview'],
    // Not a section of its own: the object's own keys never count as known.
    ['toString', 'overview'],
    ['Profile', 'overview'],
  ])('%s → %s', (requested, resolved) => {
    expect(resolveSection(requested)).toBe(resolved);
  });
});

const everything = () => true;
const without =
  (...missing: PermissionKey[]) =>
  (key: PermissionKey) =>
    !missing.includes(key);

describe('searching the settings', () => {
  it('lists every section in navigation order and no topic without a query', () => {
    const found = searchSettings('   ', everything);
    expect(found.sections.map((section) => section.id)).toEqual(
      SETTINGS_SECTIONS.map((section) => section.id),
    );
    expect(found.sections).toHaveLength(16);
    expect(found.topics).toEqual([]);
  });

  it.each<[string, (key: PermissionKey) => boolean, string[], string[], string]>([
    [
      'sla',
      everything,
      ['tasks-tickets'],
      ['SLA and ticket closure'],
      '1 section matches, 1 setting matches',
    ],
    // Trimmed and lower-cased; scope words match sections too.
    [
      '  WHATSAPP ',
      everything,
      ['integrations'],
      ['Integration health'],
      '1 section matches, 1 setting matches',
    ],
    [
      'organization',
      everything,
      [
        'profile',
        'localization',
        'business-hours',
        'customers',
        'inbox',
        'commerce',
        'tasks-tickets',
      ],
      [],
      '7 section matches, 0 setting matches',
    ],
    // Sections and topics the person may not open are not found.
    ['retention', without('settings.manage_security'), [], [], 'No matching setting sections'],
    [
      'retention',
      everything,
      ['data'],
      ['Data governance'],
      '1 section matches, 1 setting matches',
    ],
    ['zzz', everything, [], [], 'No matching setting sections'],
  ])('"%s"', (query, can, sections, topics, summary) => {
    const found = searchSettings(query, can);
    expect(found.sections.map((section) => section.id)).toEqual(sections);
    expect(found.topics.map((topic) => topic.label)).toEqual(topics);
    expect(searchSummary(found)).toBe(summary);
  });

  it('keeps Security and Data & privacy out of the list of someone without the security key', () => {
    const ids = searchSettings('', without('settings.manage_security')).sections.map((s) => s.id);
    expect(ids).not.toContain('security');
    expect(ids).not.toContain('data');
    expect(ids).toHaveLength(14);
  });
});
