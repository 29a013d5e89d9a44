import { ApiError } from '@/core/api-client';
import {
  dueInstant,
  failureText,
  isOverdue,
  newTaskProblem,
  taskCreateBody,
  taskFromWire,
  taskListQuery,
} from '@/features/tasks/mappers';
import type { NewTaskValues, TaskFilters } from '@/features/tasks/types';
import { inTimeZone } from '@/test/clock';
import { taskWire } from '@/test/wire/tasks';

// Three hours ahead of UTC all year: Nairobi's midnight is 21:00 UTC the evening before.
inTimeZone('Africa/Nairobi');

describe('task from the wire', () => {
  it.each([
    [{}, { status: 'open', priority: 'normal', description: null, due_at: null }],
    [
      {
        status: 'completed',
        priority: 'urgent',
        description: 'Call back',
        due_at: '2026-03-07T06:00:00Z',
      },
      {
        status: 'completed',
        priority: 'urgent',
        description: 'Call back',
        due_at: '2026-03-07T06:00:00Z',
      },
    ],
    // Values this workspace does not know, and fields left off.
    [
      { status: 'snoozed', priority: 'critical', description: undefined, due_at: undefined },
      { status: 'open', priority: 'normal', description: null, due_at: null },
    ],
  ])('%o reads as %o', (extra, expected) => {
    expect(taskFromWire(taskWire('t-1', extra))).toMatchObject(expected);
  });
});

describe('list query', () => {
  const filters = (extra: Partial<TaskFilters> = {}): TaskFilters => ({
    q: '',
    status: '',
    priority: '',
    due: '',
    page: 1,
    pageSize: 20,
    ...extra,
  });

  it.each([
    ['nothing set', filters(), '2026-03-07T09:00:00Z', 'page=1&page_size=20'],
    [
      'search, status, priority and page',
      filters({
        q: 'Call Amina',
        status: 'in_progress',
        priority: 'urgent',
        page: 3,
        pageSize: 50,
      }),
      '2026-03-07T09:00:00Z',
      'q=Call+Amina&status=in_progress&priority=urgent&page=3&page_size=50',
    ],
    [
      'no due date needs no day',
      filters({ due: 'none' }),
      '2026-03-07T09:00:00Z',
      'due=none&page=1&page_size=20',
    ],
    [
      'a second before local midnight: still the 7th',
      filters({ due: 'today' }),
      '2026-03-07T20:59:59Z',
      'due=today&day_start=2026-03-06T21%3A00%3A00.000Z&page=1&page_size=20',
    ],
    [
      'at local midnight: the 8th, though UTC still says the 7th',
      filters({ due: 'overdue' }),
      '2026-03-07T21:00:00Z',
      'due=overdue&day_start=2026-03-07T21%3A00%3A00.000Z&page=1&page_size=20',
    ],
    [
      'UTC midnight is three in the morning here',
      filters({ due: 'week' }),
      '2026-03-08T00:00:00Z',
      'due=week&day_start=2026-03-07T21%3A00%3A00.000Z&page=1&page_size=20',
    ],
  ])('%s', (_, given, now, expected) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(now));
    expect(taskListQuery(given, new Date()).toString()).toBe(expected);
  });
});

describe('due date from the form', () => {
  it.each([
    ['', null],
    ['2026-03-08T09:30', '2026-03-08T06:30:00.000Z'],
    // Just after local midnight is still the day before in UTC.
    ['2026-03-08T00:15', '2026-03-07T21:15:00.000Z'],
    ['2026-03-08T09:30:15', '2026-03-08T06:30:15.000Z'],
    ['2026-02-31T10:00', undefined],
    ['2026-03-08T24:00', undefined],
    ['2026-03-08', undefined],
    ['next Tuesday', undefined],
  ])('%j → %j', (local, instant) => {
    expect(dueInstant(local)).toBe(instant);
  });

  const values = (extra: Partial<NewTaskValues> = {}): NewTaskValues => ({
    title: 'Call Amina',
    description: '',
    priority: 'normal',
    dueLocal: '',
    ...extra,
  });

  it.each([
    [values(), { title: 'Call Amina', priority: 'normal', due_at: null }],
    [
      values({
        title: '  Call Amina ',
        description: '  About the sofa \n',
        priority: 'high',
        dueLocal: '2026-03-09T14:00',
      }),
      {
        title: 'Call Amina',
        priority: 'high',
        due_at: '2026-03-09T11:00:00.000Z',
        description: 'About the sofa',
      },
    ],
    // Only spaces is no description.
    [values({ description: '   \n ' }), { title: 'Call Amina', priority: 'normal', due_at: null }],
  ])('sends %o as %o', (given, body) => {
    expect(newTaskProblem(given)).toBeNull();
    expect(taskCreateBody(given)).toStrictEqual(body);
  });

  it.each([
    [values({ title: '' }), 'Title is required.'],
    [values({ title: '   ' }), 'Title is required.'],
    [values({ dueLocal: '2026-02-30T10:00' }), 'Enter a valid due date.'],
  ])('refuses %o', (given, problem) => {
    expect(newTaskProblem(given)).toBe(problem);
  });
});

describe('overdue marker', () => {
  const now = new Date('2026-03-07T12:00:00Z');
  it.each([
    ['due earlier today, open', { due_at: '2026-03-07T05:00:00Z', status: 'open' }, true],
    ['due a second from now', { due_at: '2026-03-07T12:00:01Z', status: 'open' }, false],
    ['completed late', { due_at: '2026-03-01T05:00:00Z', status: 'completed' }, false],
    ['cancelled late', { due_at: '2026-03-01T05:00:00Z', status: 'cancelled' }, true],
    ['no due time', { due_at: null, status: 'blocked' }, false],
  ] as const)('%s: %s', (_, task, overdue) => {
    expect(isOverdue(task, now)).toBe(overdue);
  });
});

describe('failure text', () => {
  it.each([
    [new ApiError(409, 'This task is already completed.'), 'This task is already completed.'],
    [new ApiError(422, 'due_at: must include a time zone'), 'due_at: must include a time zone'],
    [
      new ApiError(0, 'backend_unavailable'),
      'Could not reach the service. Check your connection and try again.',
    ],
    [
      new ApiError(500, 'sqlite: disk I/O error'),
      'The service is temporarily unavailable. Please try again.',
    ],
  ])('%s', (error, text) => {
    expect(failureText(error)).toBe(text);
  });
});
