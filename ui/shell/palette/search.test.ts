import { ChartColumn, ShoppingCart, Users } from 'lucide-react';
import { describe, expect, it, vi } from 'vitest';
import type { SearchRecord } from '@/core/ui-slice';
import type { NavItem } from '@/core/workspace';
import {
  matchRecords,
  narrowingMatcher,
  navCommands,
  rankByFuzzy,
  searchAfterPause,
  searchIndex,
  searchSource,
} from '@/shell/palette/search';

const rec = (id: string, label: string, keywords: string[] = []): SearchRecord => ({
  id,
  type: 'Customer',
  label,
  supportingText: '',
  route: `/app/customers/${id}`,
  keywords,
});

const index = Array.from({ length: 12 }, (_, i) => rec(`c${i}`, `Person ${i}`));

describe('matching held records', () => {
  it.each([
    ['an empty query gives the first eight', '   ', index.slice(0, 8).map((r) => r.id)],
    ['case and blanks around the query are ignored', '  PERSON 1 ', ['c1', 'c10', 'c11']],
    ['the type is searched too', 'customer', index.map((r) => r.id)],
    ['nothing matches', 'zebra', []],
  ])('%s', (_name, query, ids) => {
    expect(matchRecords(query, index).map((r) => r.id)).toEqual(ids);
  });

  it.each([
    ['a match never runs from one record into the next', '0 customer', []],
    ['a record holding the query twice is listed once', 'amina', ['d1', 'd3']],
    ['the last record is found', 'kamau', ['d3']],
  ])('%s', (_name, query, ids) => {
    const held = [
      rec('d0', 'Person 0'),
      rec('d1', 'Amina Amina'),
      rec('d2', 'Person 2'),
      rec('d3', 'Amina Kamau', ['amina@example.com']),
    ];
    expect(matchRecords(query, held).map((r) => r.id)).toEqual(ids);
  });

  it('finds a record by a keyword that is not shown, without limit', () => {
    const many = Array.from({ length: 50 }, (_, i) => rec(`k${i}`, 'Same', ['amina@example.com']));
    expect(matchRecords('amina@', many)).toHaveLength(50);
  });
});

describe('typing on', () => {
  // Enough others that the few matches are narrowed one by one, not searched for again.
  const people = [
    ...['Amina Otieno', 'Amani Kamau', 'Aminata Njeri', 'Brian Otieno'].map((name, i) =>
      rec(`p${i}`, name),
    ),
    ...Array.from({ length: 40 }, (_, i) => rec(`f${i}`, `Wekesa ${i}`)),
  ];
  const later = [...people, rec('p4', 'Amina Wafula')];

  // Each step against the plain match over the same index: narrowing may only save work.
  it.each([
    [
      'typing on narrows',
      [
        ['am', people],
        ['ami', people],
        ['amin', people],
        ['amina', people],
      ],
    ],
    [
      'backspacing widens again',
      [
        ['amina', people],
        ['amin', people],
        ['am', people],
      ],
    ],
    [
      'a new word starts over',
      [
        ['otieno', people],
        ['amani', people],
        ['otieno', people],
      ],
    ],
    [
      'records held meanwhile are found',
      [
        ['amin', people],
        ['amina', later],
      ],
    ],
    [
      'blanks and case do not matter',
      [
        ['ami', people],
        [' AMIN ', people],
        ['amina o', people],
      ],
    ],
  ] as const)('%s', (_name, steps) => {
    const match = narrowingMatcher();
    for (const [query, index] of steps) {
      expect(match(query, index).map((r) => r.id)).toEqual(
        matchRecords(query, index).map((r) => r.id),
      );
    }
  });
});

describe('the index', () => {
  it('is the same list while no source changed, and a new one when one did', () => {
    const a = searchSource({ name: 'a', inputs: (s: State) => [s.a], records: (s) => s.a });
    const b = searchSource({ name: 'b', inputs: (s: State) => [s.b], records: (s) => s.b });
    const index = searchIndex([a, b]);
    const state: State = { a: [rec('a1', 'A')], b: [rec('b1', 'B')] };
    const first = index(state);
    expect(first.map((r) => r.id)).toEqual(['a1', 'b1']);
    expect(index({ ...state })).toBe(first);
    expect(index({ ...state, b: [rec('b2', 'C')] }).map((r) => r.id)).toEqual(['a1', 'b2']);
  });
});

interface State {
  a: SearchRecord[];
  b: SearchRecord[];
}

describe('the pause before answering', () => {
  it('answers after 80 ms, and a superseded query never answers', async () => {
    vi.useFakeTimers();
    const first = new AbortController();
    const answered = vi.fn();
    void searchAfterPause('', () => index, first.signal).then(answered);
    await vi.advanceTimersByTimeAsync(79);
    expect(answered).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(answered).toHaveBeenCalledWith(index.slice(0, 8));

    const stale = new AbortController();
    const staleAnswer = searchAfterPause('person', () => index, stale.signal);
    stale.abort();
    await vi.advanceTimersByTimeAsync(80);
    await expect(staleAnswer).resolves.toBeNull();
  });

  it('counts the pause from when the query was typed', async () => {
    vi.useFakeTimers();
    const index = [rec('a', 'Amina Otieno')];
    const answered = vi.fn();
    const typedAt = performance.now() - 30;
    void searchAfterPause(
      'amina',
      () => index,
      new AbortController().signal,
      undefined,
      typedAt,
    ).then(answered);
    await vi.advanceTimersByTimeAsync(40);
    expect(answered).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(10);
    expect(answered).toHaveBeenCalledWith(index);
  });

  it('reads the index when the pause ends, so records loaded meanwhile are found', async () => {
    vi.useFakeTimers();
    let held: SearchRecord[] = [];
    const answer = searchAfterPause('amina', () => held, new AbortController().signal);
    held = [rec('a', 'Amina Otieno')];
    await vi.advanceTimersByTimeAsync(80);
    await expect(answer).resolves.toEqual(held);
  });
});

describe('sources', () => {
  it('rebuilds records only when an input changes', () => {
    const build = vi.fn((state: { list: string[] }) => state.list.map((id) => rec(id, id)));
    const source = searchSource({
      name: 'x',
      inputs: (s: { list: string[] }) => [s.list],
      records: build,
    });
    const list = ['a'];
    const first = source.records({ list });
    expect(source.records({ list })).toBe(first);
    expect(source.records({ list: ['a', 'b'] })).toHaveLength(2);
    expect(build).toHaveBeenCalledTimes(2);
  });
});

describe('navigation commands', () => {
  const items: NavItem[] = [
    {
      id: 'customers',
      label: 'Customers',
      route: '/app/customers',
      group: 'Workspace',
      permission: 'customers.view',
      icon: Users,
    },
    {
      id: 'orders',
      label: 'Orders',
      route: '/app/orders',
      group: 'Commerce',
      permission: 'orders.view',
      icon: ShoppingCart,
    },
    {
      id: 'analytics',
      label: 'Analytics',
      route: '/app/analytics',
      group: 'Intelligence',
      permission: 'analytics.view',
      icon: ChartColumn,
    },
  ];

  it.each([
    [
      ['customers.view', 'orders.view', 'analytics.view'],
      ['nav:customers', 'nav:orders', 'nav:analytics'],
    ],
    [
      ['customers.view', 'analytics.view'],
      ['nav:customers', 'nav:analytics'],
    ],
    [[], []],
  ])('with %j offers %j', (granted, ids) => {
    const commands = navCommands(items, (key) => granted.includes(key));
    expect(commands.map((c) => c.id)).toEqual(ids);
    expect(commands.every((c) => c.label.startsWith('Open '))).toBe(true);
  });

  it('hides commands that do not match and ranks closer matches first', () => {
    const labels = ['Open Customers', 'Open Orders', 'Open Analytics'];
    expect(rankByFuzzy(labels, (l) => l, 'orders')).toEqual(['Open Orders']);
    expect(rankByFuzzy(labels, (l) => l, 'opan')).toEqual(['Open Analytics']);
    expect(rankByFuzzy(labels, (l) => l, 'xyz')).toEqual([]);
    expect(rankByFuzzy(labels, (l) => l, '')).toEqual(labels);
  });
});
