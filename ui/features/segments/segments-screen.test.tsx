import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '@/app/store';
import type { SegmentWire } from '@/features/segments/mappers';
import { preloadShellChunks, renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json, type SentRequest } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { segmentListWire, segmentWire } from '@/test/wire/segments';
// Loaded up front, so the route's lazy screen resolves at once in every test.
import '@/features/segments/segments-screen';

const MANAGER = ['segments.view', 'segments.create', 'segments.edit', 'segments.delete'];

const held = (): SegmentWire[] => [
  segmentWire('s1', {
    name: 'Nairobi repeat buyers',
    description: 'Bought twice or more',
    rules: [
      { field: 'city', operator: 'equals', value: 'Nairobi' },
      { field: 'orderCount', operator: 'greater_than', value: '1' },
      { field: 'archived', operator: 'equals', value: 'false' },
    ],
    estimated_count: 12345,
  }),
  segmentWire('s2', { name: 'Everyone', estimated_count: null }),
];

/** The estimate counts one customer per rule sent, so each change shows a new number. */
const perRule: RouteAnswer = (request) =>
  json({ estimated_count: 100 * (bodyOf(request) as { rules: unknown[] }).rules.length });

function service(segments = held(), extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/segments': () => json(segmentListWire(segments)),
      'POST /api/v1/segments/estimate': perRule,
      'POST /api/v1/segments': (request) =>
        json(segmentWire('s9', bodyOf(request) as Partial<SegmentWire>), 201),
      'PATCH /api/v1/segments/s1': (request) =>
        json({ ...held()[0], ...(bodyOf(request) as object), version: 2 }),
      'DELETE /api/v1/segments/s1': () => new Response(null, { status: 204 }),
      ...extra,
    }),
  );
}

const table = () => screen.findByRole('table', { name: 'Segments table' });
const rowOf = (name: string) =>
  within(screen.getByRole('table', { name: 'Segments table' }))
    .getByText(name)
    .closest('tr') as HTMLElement;
const estimate = () => screen.getByTestId('segment-estimate');
const segmentCalls = (sent: readonly SentRequest[]) =>
  calls(sent).filter((call) => call.includes('/segments'));

// The first test would otherwise also pay for transforming the workspace frame.
beforeAll(preloadShellChunks, 30_000);

describe('the Segments screen', () => {
  it('lists each segment with its rules and the estimate the service gave', async () => {
    signInAs(MANAGER);
    service();
    renderAt('/app/segments');
    await table();
    const cells = (name: string) =>
      Array.from(rowOf(name).querySelectorAll('td'), (cell) => cell.textContent);
    expect(cells('Nairobi repeat buyers').slice(0, 3)).toEqual([
      'Nairobi repeat buyersBought twice or more',
      'CityequalsNairobiOrder countgreater than1+1 more',
      '12,345',
    ]);
    expect(within(rowOf('Nairobi repeat buyers')).getByTitle('City equals Nairobi')).toBeVisible();
    expect(
      within(rowOf('Nairobi repeat buyers')).getByTitle(
        'Estimated 12,345 customers match this segment',
      ),
    ).toBeVisible();
    expect(cells('Everyone').slice(1, 3)).toEqual(['All customers', 'Unknown']);
  });

  it.each([
    ['a manager', MANAGER, ['New segment'], ['Edit Everyone', 'Delete Everyone']],
    ['an editor', ['segments.view', 'segments.edit'], [], ['Edit Everyone']],
    ['a viewer', ['segments.view'], [], []],
  ])('offers %s only the buttons their keys allow', async (_, keys, header, row) => {
    signInAs(keys);
    service();
    renderAt('/app/segments');
    await table();
    expect(
      within(rowOf('Everyone'))
        .queryAllByRole('button')
        .map((button) => button.getAttribute('aria-label')),
    ).toEqual(row);
    expect(
      screen.queryAllByRole('button', { name: 'New segment' }).map((b) => b.textContent),
    ).toEqual(header);
  });

  it('without segments.view shows the restricted state and reads nothing', async () => {
    signInAs(['segments.create']);
    const { sent } = service();
    renderAt('/app/segments');
    expect(
      await screen.findByText('You need the "segments.view" permission to view this section.'),
    ).toBeVisible();
    expect(segmentCalls(sent)).toEqual([]);
  });

  it.each([
    ['/app/segments', 'No segments yet'],
    ['/app/segments?q=vip', 'No segments found'],
  ])('with no segments at %s shows "%s"', async (path, title) => {
    signInAs(MANAGER);
    service([]);
    renderAt(path);
    expect(await screen.findByText(title)).toBeVisible();
  });

  it('shows a failed load with Try again, which loads again', async () => {
    signInAs(MANAGER);
    let failing = true;
    service(held(), {
      'GET /api/v1/segments': () =>
        failing ? json({ detail: 'Boom' }, 500) : json(segmentListWire(held())),
    });
    renderAt('/app/segments');
    expect(await screen.findByText('Segments could not be loaded.')).toBeVisible();
    failing = false;
    await userEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await table();
    expect(rowOf('Everyone')).toBeVisible();
  });

  it('builds a segment with a live estimate and saves it first in the list', async () => {
    signInAs(MANAGER);
    const user = userEvent.setup();
    const { sent } = service();
    renderAt('/app/segments');
    await table();
    await user.click(screen.getByRole('button', { name: 'New segment' }));
    const builder = screen.getByRole('dialog', { name: 'Create segment' });
    expect(within(builder).getByLabelText(/^Segment name/)).toHaveFocus();
    // No rules: everyone the service may evaluate, counted at once.
    await waitFor(() => expect(estimate()).toHaveTextContent('0 customers'));

    await user.click(within(builder).getByRole('button', { name: 'Add rule' }));
    expect(estimate()).toHaveTextContent('Give every rule a value to see who it reaches.');
    expect(within(builder).getByText('A tag name (any letter case) or a tag id.')).toBeVisible();
    await user.selectOptions(within(builder).getByLabelText('Rule 1 field'), 'orderCount');
    expect(
      within(builder)
        .getAllByRole('option')
        .filter(
          (option) => option.closest('select')?.getAttribute('aria-label') === 'Rule 1 operator',
        )
        .map((option) => option.textContent),
    ).toEqual(['Equals', 'Does not equal', 'Greater than', 'Less than']);
    expect(
      within(builder).getByText('A whole number: orders that are not cancelled.'),
    ).toBeVisible();
    await user.selectOptions(within(builder).getByLabelText('Rule 1 operator'), 'greater_than');
    await user.type(within(builder).getByLabelText('Rule 1 value'), '2');
    await waitFor(() => expect(estimate()).toHaveTextContent('100 customers'));

    await user.click(within(builder).getByRole('button', { name: 'Add rule' }));
    await user.click(within(builder).getByRole('button', { name: 'Create segment' }));
    expect(within(builder).getByRole('alert')).toHaveTextContent('Segment name is required.');
    await user.type(within(builder).getByLabelText(/^Segment name/), '  Repeat VIPs ');
    await user.click(within(builder).getByRole('button', { name: 'Create segment' }));
    expect(within(builder).getByRole('alert')).toHaveTextContent('Rule 2 needs a value.');
    await user.type(within(builder).getByLabelText('Rule 2 value'), ' VIP ');
    await waitFor(() => expect(estimate()).toHaveTextContent('200 customers'));
    await user.click(within(builder).getByRole('button', { name: 'Create segment' }));

    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    const created = sent.find((request) => calls([request])[0] === 'POST /api/v1/segments');
    expect(bodyOf(created)).toEqual({
      name: 'Repeat VIPs',
      description: '',
      rules: [
        { field: 'orderCount', operator: 'greater_than', value: '2' },
        { field: 'tag', operator: 'equals', value: 'VIP' },
      ],
    });
    expect(useAppStore.getState().toast?.title).toBe('Segment created');
    const names = within(screen.getByRole('table', { name: 'Segments table' }))
      .getAllByRole('row')
      .slice(1)
      .map((row) => row.querySelector('td span')?.textContent);
    expect(names).toEqual(['Repeat VIPs', 'Nairobi repeat buyers', 'Everyone']);
  });

  it('shows only the estimate of the rules as they stand, and the service refusal of a rule', async () => {
    signInAs(MANAGER);
    const user = userEvent.setup();
    const answers: Array<{ rules: { value: string }[]; answer: (response: Response) => void }> = [];
    service(held(), {
      'POST /api/v1/segments/estimate': (request) => {
        const { rules } = bodyOf(request) as { rules: { value: string }[] };
        if (rules[0]?.value === 'many') {
          return json({ detail: 'Rule 1: Order count needs a number.' }, 422);
        }
        return new Promise<Response>((answer) => answers.push({ rules, answer }));
      },
    });
    renderAt('/app/segments');
    await table();
    await user.click(screen.getByRole('button', { name: 'New segment' }));
    const builder = screen.getByRole('dialog', { name: 'Create segment' });
    await waitFor(() => expect(answers).toHaveLength(1));
    const shown: string[] = [];
    new MutationObserver(() => shown.push(estimate().textContent ?? '')).observe(estimate(), {
      childList: true,
      characterData: true,
      subtree: true,
    });
    await user.click(within(builder).getByRole('button', { name: 'Add rule' }));
    await user.type(within(builder).getByLabelText('Rule 1 value'), 'vip');
    await waitFor(() => expect(answers).toHaveLength(2));
    // The rules of now are answered first; the answer for no rules comes late and is dropped,
    // before the next change asks again.
    answers[1]?.answer(json({ estimated_count: 7 }));
    await waitFor(() => expect(estimate()).toHaveTextContent('7 customers'));
    answers[0]?.answer(json({ estimated_count: 500 }));
    await user.type(within(builder).getByLabelText('Rule 1 value'), 's');
    await waitFor(() => expect(answers).toHaveLength(3));
    expect(answers[2]?.rules).toEqual([{ field: 'tag', operator: 'equals', value: 'vips' }]);
    answers[2]?.answer(json({ estimated_count: 9 }));
    await waitFor(() => expect(estimate()).toHaveTextContent('9 customers'));
    expect(shown).not.toContain('500 customers');

    await user.selectOptions(within(builder).getByLabelText('Rule 1 field'), 'orderCount');
    await user.clear(within(builder).getByLabelText('Rule 1 value'));
    await user.type(within(builder).getByLabelText('Rule 1 value'), 'many');
    await waitFor(() =>
      expect(estimate()).toHaveTextContent('Rule 1: Order count needs a number.'),
    );
  });

  it.each([
    [422, { detail: 'Rule 1: Total spend needs a number.' }, 'Rule 1: Total spend needs a number.'],
    [
      409,
      { detail: 'This record was modified by another user. Reload the page and try again.' },
      'This record was modified by another user. Reload the page and try again.',
    ],
    [
      500,
      { detail: 'database is locked' },
      'The segment could not be saved. Refresh and try again.',
    ],
  ])(
    'edits against the held version; a %i keeps the builder open with its message',
    async (status, answer, shown) => {
      signInAs(MANAGER);
      const user = userEvent.setup();
      const { sent } = service(held(), {
        'PATCH /api/v1/segments/s1': () => json(answer, status),
      });
      renderAt('/app/segments');
      await table();
      await user.click(screen.getByRole('button', { name: 'Edit Nairobi repeat buyers' }));
      const builder = screen.getByRole('dialog', { name: 'Edit segment' });
      expect(within(builder).getByLabelText('Rule 2 value')).toHaveValue('1');
      await user.click(within(builder).getByRole('button', { name: 'Remove rule 3' }));
      await user.click(within(builder).getByRole('button', { name: 'Save segment' }));
      expect(await within(builder).findByText(shown)).toBeVisible();
      const patch = sent.find((request) => request.method === 'PATCH');
      expect(bodyOf(patch)).toEqual({
        name: 'Nairobi repeat buyers',
        description: 'Bought twice or more',
        rules: [
          { field: 'city', operator: 'equals', value: 'Nairobi' },
          { field: 'orderCount', operator: 'greater_than', value: '1' },
        ],
        expected_version: 1,
      });
      expect(useAppStore.getState().segments[0]?.rules).toHaveLength(3);
    },
  );

  it('deletes a segment after its confirmation; a refusal keeps the dialog and the row', async () => {
    signInAs(MANAGER);
    const user = userEvent.setup();
    let refuse = true;
    service(held(), {
      'DELETE /api/v1/segments/s1': () =>
        refuse ? json({ detail: 'Not allowed' }, 403) : new Response(null, { status: 204 }),
    });
    renderAt('/app/segments');
    await table();
    await user.click(screen.getByRole('button', { name: 'Delete Nairobi repeat buyers' }));
    const dialog = screen.getByRole('dialog', { name: 'Delete segment' });
    expect(dialog).toHaveTextContent(
      'Delete “Nairobi repeat buyers”? This removes the segment definition only. Customer records are not deleted. Any broadcasts referencing this segment will be unaffected; their recipient lists were frozen at send time.',
    );
    await user.click(within(dialog).getByRole('button', { name: 'Delete segment' }));
    await waitFor(() =>
      expect(within(dialog).getByRole('button', { name: 'Delete segment' })).toBeEnabled(),
    );
    expect(screen.getByRole('dialog', { name: 'Delete segment' })).toBeVisible();
    expect(useAppStore.getState().segments.map((segment) => segment.id)).toEqual(['s1', 's2']);

    refuse = false;
    await user.click(within(dialog).getByRole('button', { name: 'Delete segment' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(
      within(screen.getByRole('table', { name: 'Segments table' })).queryByText(
        'Nairobi repeat buyers',
      ),
    ).toBeNull();
    expect(useAppStore.getState().toast?.title).toBe('Segment deleted');
  });
});
