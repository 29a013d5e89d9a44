import {
  automationListQuery,
  dryRunFromWire,
  executionDuration,
  triggerLabel,
} from '@/features/automations/mappers';

describe('automationListQuery', () => {
  const state = { search: '', status: '', trigger: '', pageIndex: 0, pageSize: 20 };
  it.each([
    ['no filters, the first page', state, 'page=1&page_size=20'],
    [
      'search, filters and page in their order',
      {
        search: ' follow up ',
        status: 'enabled',
        trigger: 'task_overdue',
        pageIndex: 2,
        pageSize: 50,
      },
      'q=follow+up&status=enabled&trigger_type=task_overdue&page=3&page_size=50',
    ],
    ['a search of blanks is no search', { ...state, search: '   ' }, 'page=1&page_size=20'],
    [
      'text that looks like more parameters',
      { ...state, search: 'a&status=x' },
      'q=a%26status%3Dx&page=1&page_size=20',
    ],
  ])('%s', (_, input, expected) => {
    expect(automationListQuery(input)).toBe(expected);
  });
});

describe('dryRunFromWire', () => {
  it.each([
    [{}, { matched: false, actions_would_execute: [], validation_errors: [] }],
    [
      { matched: null, actions_would_execute: null, validation_errors: null },
      { matched: false, actions_would_execute: [], validation_errors: [] },
    ],
    [
      { matched: true, actions_would_execute: ['Write'], validation_errors: ['No customer'] },
      { matched: true, actions_would_execute: ['Write'], validation_errors: ['No customer'] },
    ],
  ])('%j reads as %j', (wire, expected) => {
    expect(dryRunFromWire(wire)).toEqual(expected);
  });
});

describe('executionDuration', () => {
  it.each([
    ['2026-01-02T08:00:00Z', '2026-01-02T08:00:03.400Z', '3s'],
    ['2026-01-02T08:00:00Z', '2026-01-02T08:01:00.600Z', '61s'],
    ['2026-01-02T08:00:00Z', null, null],
    ['2026-01-02T08:00:00Z', undefined, null],
    ['not a time', '2026-01-02T08:00:03Z', null],
  ])('from %s to %s is %s', (started, finished, expected) => {
    expect(executionDuration(started, finished)).toBe(expected);
  });
});

it('shows a trigger it does not know as its raw value', () => {
  expect(triggerLabel('task_overdue')).toBe('Task overdue');
  expect(triggerLabel('invoice_paid')).toBe('invoice_paid');
});
