import { describe, expect, it } from 'vitest';
import { PERMISSION_GROUPS, type PermissionGroup } from '@/core/permissions';
import { groupState, toggleGroup, toggleKey } from '@/features/roles/matrix';

const group = (label: string): PermissionGroup => {
  const found = PERMISSION_GROUPS.find((candidate) => candidate.label === label);
  if (!found) throw new Error(`no group ${label}`);
  return found;
};

describe('permission matrix groups', () => {
  const inbox = group('Inbox');
  // Inbox keys: view, reply, assign, resolve, create_ticket.
  it.each<[string, string[], 'none' | 'some' | 'all', string[]]>([
    [
      'none held: ticking adds the whole group in catalogue order',
      ['orders.view'],
      'none',
      [
        'orders.view',
        'inbox.view',
        'inbox.reply',
        'inbox.assign',
        'inbox.resolve',
        'inbox.create_ticket',
      ],
    ],
    [
      'some held: ticking adds only the missing keys, after the held ones, in catalogue order',
      ['inbox.resolve', 'orders.view', 'inbox.view'],
      'some',
      [
        'inbox.resolve',
        'orders.view',
        'inbox.view',
        'inbox.reply',
        'inbox.assign',
        'inbox.create_ticket',
      ],
    ],
    [
      'all held (in any order): ticking takes the whole group away and keeps the rest in order',
      [
        'inbox.create_ticket',
        'tickets.view',
        'inbox.view',
        'inbox.reply',
        'inbox.assign',
        'inbox.resolve',
        'orders.view',
      ],
      'all',
      ['tickets.view', 'orders.view'],
    ],
  ])('%s', (_, working, state, afterTick) => {
    expect(groupState(inbox, working)).toBe(state);
    expect(toggleGroup(working, inbox)).toEqual(afterTick);
  });

  it('a half-selected group is whole after one tick and empty after the second', () => {
    const once = toggleGroup(['inbox.assign'], inbox);
    expect(groupState(inbox, once)).toBe('all');
    expect(new Set(once).size).toBe(once.length);
    expect(groupState(inbox, toggleGroup(once, inbox))).toBe('none');
  });
});

describe('toggleKey', () => {
  it.each([
    ['adds a missing key at the end', ['b.x', 'a.y'], 'c.z', ['b.x', 'a.y', 'c.z']],
    ['takes a held key away, keeping the order', ['b.x', 'c.z', 'a.y'], 'c.z', ['b.x', 'a.y']],
  ])('%s', (_, working, key, expected) => {
    expect(toggleKey(working, key)).toEqual(expected);
  });
});
