import {
  filterSegments,
  operatorChoices,
  segmentDraft,
  segmentFromWire,
  segmentValidationError,
  withField,
} from '@/features/segments/mappers';
import type { Segment } from '@/features/segments/types';
import { segmentWire } from '@/test/wire/segments';

describe('segmentFromWire', () => {
  it('fills what the service left out and never keeps membership', () => {
    const segment = segmentFromWire(
      segmentWire('s1', {
        description: null,
        rules: [{ field: 'city', operator: 'equals', value: null }],
        estimated_count: null,
        version: null,
      }),
    );
    expect(segment).toMatchObject({
      description: '',
      rules: [{ field: 'city', operator: 'equals', value: '' }],
      customerIds: [],
      estimatedCount: null,
      version: 0,
    });
  });

  it('gives rules new ids on every load, unique within the run', () => {
    const wire = segmentWire('s1', {
      rules: [
        { field: 'tag', operator: 'equals', value: 'VIP' },
        { field: 'orderCount', operator: 'greater_than', value: '2' },
      ],
    });
    const first = segmentFromWire(wire).rules.map((rule) => rule.id);
    const second = segmentFromWire(wire).rules.map((rule) => rule.id);
    expect(new Set([...first, ...second]).size).toBe(4);
    expect(first.every((id) => id.startsWith('api-rule-'))).toBe(true);
  });
});

describe('segmentValidationError', () => {
  const rule = (value: string) => ({ field: 'tag', operator: 'equals', value });
  it.each([
    ['a blank name before anything else', '  ', [rule('')], 'Segment name is required.'],
    [
      'the first rule of spaces only',
      'VIP',
      [rule('x'), rule('   '), rule('')],
      'Rule 2 needs a value.',
    ],
    ['no rules at all', 'Everyone', [], null],
    ['every rule with a value', 'VIP', [rule('vip'), rule('0')], null],
  ])('%s', (_, name, rules, expected) => {
    expect(segmentValidationError(name, rules)).toBe(expected);
  });

  it('hands over trimmed text and rules without their ids', () => {
    const rules = [{ id: 'r1', field: 'city', operator: 'equals', value: ' Nairobi ' }];
    expect(segmentDraft('  Nairobi  ', ' buyers ', rules)).toEqual({
      name: 'Nairobi',
      description: 'buyers',
      rules: [{ field: 'city', operator: 'equals', value: 'Nairobi' }],
    });
  });
});

describe('the rule vocabulary', () => {
  it.each([
    ['a text field keeps contains', 'city', 'contains', 'contains'],
    ['a number field takes no contains', 'orderCount', 'contains', 'equals'],
    ['a number field keeps greater than', 'totalSpend', 'greater_than', 'greater_than'],
    ['archived takes no greater than', 'archived', 'greater_than', 'equals'],
  ])('moving a rule to another field: %s', (_, field, operator, expected) => {
    const moved = withField({ id: 'r', field: 'tag', operator, value: '1' }, field);
    expect(moved).toEqual({ id: 'r', field, operator: expected, value: '1' });
  });

  it('offers each field its own operators, and a stored odd one as its raw value', () => {
    expect(operatorChoices('orderCount', 'equals').map((choice) => choice.label)).toEqual([
      'Equals',
      'Does not equal',
      'Greater than',
      'Less than',
    ]);
    expect(operatorChoices('tag', 'starts_with').map((choice) => choice.label)).toEqual([
      'Equals',
      'Does not equal',
      'Contains',
      'starts_with',
    ]);
  });
});

describe('filterSegments', () => {
  const segments: Segment[] = [
    segmentFromWire(
      segmentWire('s1', {
        name: 'Nairobi repeat buyers',
        rules: [{ field: 'orderCount', operator: 'greater_than', value: '2' }],
      }),
    ),
    segmentFromWire(segmentWire('s2', { name: 'Lapsed', description: 'Quiet for a MONTH' })),
    segmentFromWire(
      segmentWire('s3', {
        name: 'VIP',
        rules: [{ field: 'tag', operator: 'equals', value: 'vip' }],
      }),
    ),
  ];
  it.each([
    ['', ['s1', 's2', 's3']],
    ['  NAIROBI ', ['s1']],
    ['month', ['s2']],
    ['greater_than', ['s1']],
    ['Greater than', []],
    ['tag equals vip', ['s3']],
    ['ordercount greater_than 2', ['s1']],
  ])('"%s" finds %j', (search, ids) => {
    expect(filterSegments(segments, search).map((segment) => segment.id)).toEqual(ids);
  });
});
