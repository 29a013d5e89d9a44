import { describe, expect, it } from 'vitest';
import {
  choiceFilter,
  flagFilter,
  readFilters,
  textFilter,
  writeFilter,
} from '@/components/address-filters';

const schema = {
  status: choiceFilter(['active', 'lead']),
  tag: textFilter(),
  archived: flagFilter(),
};

describe('filters in the address', () => {
  it.each([
    ['', { status: '', tag: '', archived: false }],
    ['status=lead&tag=t-1&archived=true', { status: 'lead', tag: 't-1', archived: true }],
    ['status=toString&archived=yes', { status: '', tag: '', archived: false }],
    ['status=ACTIVE&tag=', { status: '', tag: '', archived: false }],
  ])('?%s reads as %o', (query, values) => {
    expect(readFilters(new URLSearchParams(query), schema)).toEqual(values);
  });

  it.each([
    ['status', 'lead', 'status=lead'],
    ['status', 'vip', ''],
    ['tag', '  t-2 ', 'tag=t-2'],
    ['tag', '   ', ''],
    ['archived', true, 'archived=true'],
    ['archived', false, ''],
  ] as const)('writing %s = %o leaves ?%s', (key, value, query) => {
    const params = new URLSearchParams('status=active&tag=t-1&archived=true');
    params.delete(key);
    const before = params.toString();
    writeFilter(params, key, schema[key], value);
    const written = new URLSearchParams(params);
    for (const [other] of new URLSearchParams(before)) written.delete(other);
    expect(written.toString()).toBe(query);
  });
});
