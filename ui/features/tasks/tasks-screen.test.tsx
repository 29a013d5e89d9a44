import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '@/app/store';
import type { TaskWire } from '@/features/tasks/mappers';
import { inTimeZone } from '@/test/clock';
import { fakeFetch, json } from '@/test/fetch-fake';
import { renderAt, signInAs } from '@/test/render-app';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { taskWire } from '@/test/wire/tasks';
// Loaded up front, so the route's lazy screen resolves at once in every test.
import '@/features/tasks/tasks-screen';

const ALL = ['tasks.read', 'tasks.create', 'tasks.complete'];

// Noon on 7 March in Nairobi (UTC+3): the day started at 21:00 UTC on the 6th.
inTimeZone('Africa/Nairobi');
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-07T09:00:00Z'));
});

const HELD: TaskWire[] = [
  taskWire('t-1', {
    title: 'Call Amina about the sofa',
    description: 'She asked for the grey one',
    priority: 'urgent',
    due_at: '2026-03-07T05:00:00Z',
  }),
  taskWire('t-2', {
    title: 'Send the invoice',
    status: 'completed',
    priority: 'high',
    due_at: '2026-03-06T06:00:00Z',
    completed_at: '2026-03-06T05:00:00Z',
  }),
  taskWire('t-3', {
    title: 'Restock cushions',
    status: 'cancelled',
    due_at: '2026-03-06T06:00:00Z',
  }),
  taskWire('t-4', { title: 'Plan the sale', priority: 'low' }),
];

function service(answers: Record<string, RouteAnswer> = {}, held = HELD) {
  return fakeFetch(
    routes({
      'GET /api/v1/tasks': (_, query) => {
        const page = Number(query.get('page'));
        const size = Number(query.get('page_size'));
        return json({ items: held, total: held.length ? 43 : 0, page, page_size: size, pages: 3 });
      },
      ...answers,
    }),
  );
}

const listCalls = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.startsWith('GET /api/v1/tasks'));
const rowOf = (title: string) => screen.getByText(title).closest('tr') as HTMLElement;

describe('tasks list', () => {
  it.each([
    ['/app/tasks', 'page=1&page_size=20'],
    [
      '/app/tasks?q=amina&status=open&priority=high&due=today&page=1&size=50',
      'q=amina&status=open&priority=high&due=today&day_start=2026-03-06T21%3A00%3A00.000Z&page=2&page_size=50',
    ],
    // What the screen does not offer stays out of the query.
    ['/app/tasks?due=none&status=snoozed&size=7', 'due=none&page=1&page_size=20'],
  ])('%s asks for %s', async (path, query) => {
    signInAs(ALL);
    const { sent } = service();
    renderAt(path);
    expect(await screen.findByText('43 tasks')).toBeVisible();
    expect(listCalls(sent)).toEqual([`GET /api/v1/tasks?${query}`]);
  });

  it('search and filters go through the address back to page one; Clear filters clears them', async () => {
    signInAs(ALL);
    const { sent } = service();
    const router = renderAt('/app/tasks?page=2');
    const user = userEvent.setup();
    await screen.findByText('Plan the sale');

    await user.selectOptions(screen.getByLabelText('Due'), 'Overdue');
    await user.selectOptions(screen.getByLabelText('Priority'), 'Urgent');
    await user.type(screen.getByLabelText('Search tasks'), 'sofa');
    await waitFor(() =>
      expect(router.state.location.search).toBe('?due=overdue&priority=urgent&q=sofa'),
    );
    await waitFor(() =>
      expect(listCalls(sent).at(-1)).toBe(
        'GET /api/v1/tasks?q=sofa&priority=urgent&due=overdue&day_start=2026-03-06T21%3A00%3A00.000Z&page=1&page_size=20',
      ),
    );

    await user.click(screen.getByRole('button', { name: 'Clear all filters' }));
    await waitFor(() => expect(router.state.location.search).toBe(''));
    expect(screen.getByLabelText('Search tasks')).toHaveValue('');
    expect(screen.queryByRole('button', { name: 'Clear all filters' })).toBeNull();
  });

  it('shows each task with its state, priority tone and overdue mark', async () => {
    signInAs(ALL);
    service();
    renderAt('/app/tasks');
    await screen.findByText('Plan the sale');

    // Title, icon, status, priority tone, due text.
    const expected = [
      ['Call Amina about the sofa', 'Open', 'Open', 'error', '7 Mar 2026, 08:00 (overdue)'],
      ['Send the invoice', 'Completed', 'Completed', 'warning', '6 Mar 2026, 09:00'],
      ['Restock cushions', 'Open', 'Cancelled', 'neutral', '6 Mar 2026, 09:00 (overdue)'],
      ['Plan the sale', 'Open', 'Open', 'neutral', '—'],
    ];
    for (const [title, icon, status, tone, due] of expected as string[][]) {
      const cells = within(rowOf(title as string)).getAllByRole('cell');
      expect(within(cells[0] as HTMLElement).getByRole('img')).toHaveAccessibleName(icon);
      expect(cells[2]).toHaveTextContent(status as string);
      expect(cells[3]?.querySelector('[data-tone]')).toHaveAttribute('data-tone', tone);
      expect(cells[4]).toHaveTextContent(due as string);
      expect((cells[4]?.firstElementChild as HTMLElement).classList.contains('text-danger')).toBe(
        (due as string).endsWith('(overdue)'),
      );
    }
    expect(screen.getByText('She asked for the grey one')).toBeVisible();
    expect(screen.getByText('Send the invoice')).toHaveClass('line-through');
  });

  it('a failed load shows the error and Try again loads again', async () => {
    signInAs(ALL);
    let failures = 1;
    service({
      'GET /api/v1/tasks': () =>
        failures-- > 0
          ? json({ detail: 'Internal Server Error' }, 500, 'Internal Server Error')
          : json({ items: HELD, total: 4, page: 1, page_size: 20, pages: 1 }),
    });
    renderAt('/app/tasks');
    const user = userEvent.setup();

    expect(await screen.findByRole('heading', { name: 'Failed to load data' })).toBeVisible();
    expect(
      screen.getByText('The service is temporarily unavailable. Please try again.'),
    ).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Plan the sale')).toBeVisible();
    expect(screen.getByText('4 tasks')).toBeVisible();
  });

  it.each([
    [
      '/app/tasks',
      ALL,
      'No tasks yet',
      'Create your first task to track follow-ups and assignments.',
      'Create task',
    ],
    [
      '/app/tasks',
      ['tasks.read'],
      'No tasks yet',
      'Create your first task to track follow-ups and assignments.',
      null,
    ],
    [
      '/app/tasks?q=zebra&due=week',
      ALL,
      'No search results',
      'No tasks matched your search.',
      'Clear all filters',
    ],
    [
      '/app/tasks?due=week',
      ALL,
      'No matches',
      'No tasks match the active filters.',
      'Clear all filters',
    ],
  ])('%s with %j and nothing found: %s', async (path, permissions, title, description, action) => {
    signInAs(permissions);
    service({}, []);
    renderAt(path);

    const empty = (await screen.findByText(title)).closest('td') as HTMLElement;
    expect(empty).toHaveTextContent(description);
    const buttons = within(empty).queryAllByRole('button');
    expect(
      buttons.map((button) => button.getAttribute('aria-label') ?? button.textContent),
    ).toEqual(action ? [action] : []);
    expect(screen.getByText('0 tasks')).toBeVisible();
  });

  it('a viewer without tasks.create or tasks.complete sees the tasks but cannot change them', async () => {
    signInAs(['tasks.read']);
    service();
    renderAt('/app/tasks');
    await screen.findByText('Plan the sale');
    expect(screen.getByRole('button', { name: 'Refresh' })).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Create task' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Row actions' })).toBeNull();
  });
});

describe('new task', () => {
  it('asks for a title, sends the due time with its zone, and puts the task first', async () => {
    signInAs(ALL);
    let refusals = 1;
    const { sent } = service({
      'POST /api/v1/tasks': (request) =>
        refusals-- > 0
          ? json({ detail: 'title: must be at most 200 characters' }, 422)
          : json(taskWire('t-9', { ...(bodyOf(request) as Partial<TaskWire>) }), 201),
    });
    renderAt('/app/tasks');
    const user = userEvent.setup();
    await screen.findByText('Plan the sale');

    await user.click(screen.getByRole('button', { name: 'Create task' }));
    const form = screen.getByRole('form', { name: 'New task' });
    const title = within(form).getByLabelText(/^Title/);
    const submit = within(form).getByRole('button', { name: 'Create task' });
    expect(title).toHaveFocus();
    expect(submit).toBeDisabled();

    await user.type(title, '   ');
    await user.click(submit);
    expect(within(form).getByRole('alert')).toHaveTextContent('Title is required.');
    expect(title).toHaveFocus();

    await user.type(title, 'Call Baraka ');
    await user.type(within(form).getByLabelText('Description'), '   ');
    await user.selectOptions(within(form).getByLabelText('Priority'), 'High');
    fireEvent.change(within(form).getByLabelText('Due date'), {
      target: { value: '2026-03-07T17:30' },
    });
    await user.click(submit);
    expect(await within(form).findByText('title: must be at most 200 characters')).toBeVisible();
    expect(submit).toBeEnabled();

    await user.click(submit);
    await waitFor(() => expect(screen.queryByRole('form', { name: 'New task' })).toBeNull());
    // Trimmed, no description of only spaces, and the local 17:30 as the instant it is.
    const body = { title: 'Call Baraka', priority: 'high', due_at: '2026-03-07T14:30:00.000Z' };
    const posts = sent.filter((request) => request.method === 'POST');
    expect(posts.map(bodyOf)).toEqual([body, body]);
    const rows = within(screen.getByRole('table', { name: 'Tasks' })).getAllByRole('row');
    expect(rows[1]).toHaveTextContent('Call Baraka');
    expect(screen.getByText('44 tasks')).toBeVisible();
  });
});

describe('complete and reopen', () => {
  it('replace the row with the answer; a refusal says why and leaves the row', async () => {
    signInAs(ALL);
    const { sent } = service({
      'POST /api/v1/tasks/t-1/complete': () =>
        json(
          taskWire('t-1', {
            ...HELD[0],
            status: 'completed',
            completed_at: '2026-03-07T09:00:00Z',
          }),
        ),
      'POST /api/v1/tasks/t-2/reopen': () =>
        json({ detail: 'Only a completed task can be reopened.' }, 409, 'Conflict'),
    });
    renderAt('/app/tasks');
    const user = userEvent.setup();
    await screen.findByText('Plan the sale');

    const menuOf = async (title: string) => {
      await user.click(within(rowOf(title)).getByRole('button', { name: 'Row actions' }));
      const menu = await screen.findByRole('menu');
      return (name: string) => within(menu).getByRole('menuitem', { name });
    };

    // Which action each state allows.
    for (const [title, complete, reopen] of [
      ['Send the invoice', false, true],
      ['Restock cushions', false, false],
    ] as const) {
      const item = await menuOf(title);
      expect(item('Complete').hasAttribute('data-disabled')).toBe(!complete);
      expect(item('Reopen').hasAttribute('data-disabled')).toBe(!reopen);
      await user.keyboard('{Escape}');
    }

    await user.click((await menuOf('Call Amina about the sofa'))('Complete'));
    await waitFor(() =>
      expect(within(rowOf('Call Amina about the sofa')).getByRole('img')).toHaveAccessibleName(
        'Completed',
      ),
    );
    expect(rowOf('Call Amina about the sofa')).not.toHaveTextContent('(overdue)');

    await user.click((await menuOf('Send the invoice'))('Reopen'));
    await waitFor(() =>
      expect(useAppStore.getState().toast).toMatchObject({
        tone: 'error',
        title: 'Task not reopened',
        body: 'Only a completed task can be reopened.',
      }),
    );
    expect(within(rowOf('Send the invoice')).getByRole('img')).toHaveAccessibleName('Completed');
    expect(calls(sent).filter((call) => call.startsWith('POST'))).toEqual([
      'POST /api/v1/tasks/t-1/complete',
      'POST /api/v1/tasks/t-2/reopen',
    ]);
  });
});
