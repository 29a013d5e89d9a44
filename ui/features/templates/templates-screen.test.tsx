import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '@/app/store';
import type { TemplateWire } from '@/features/templates/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { templateListWire, templateWire } from '@/test/wire/templates';
// Loaded up front, so the route's lazy screen resolves at once in every test.
import '@/features/templates/templates-screen';

const MANAGER = ['templates.view', 'templates.create', 'templates.edit', 'templates.archive'];

const held = (): TemplateWire[] => [
  templateWire('t1', {
    name: 'Order confirmed',
    body: 'Hi {{1}}, order {{2}} is confirmed.',
    variables: ['1', '2'],
    category: 'utility',
    language: 'en',
  }),
  templateWire('t2', {
    name: 'Malipo',
    body: 'Habari {{customer_name}}',
    variables: ['customer_name'],
    category: 'service',
    language: 'sw',
    status: 'draft',
  }),
  templateWire('t3', {
    name: 'Old promo',
    category: 'marketing',
    language: 'en-KE',
    is_archived: true,
  }),
];

function service(templates = held(), extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/templates': () => json(templateListWire(templates)),
      'POST /api/v1/templates': (request) =>
        json(templateWire('t9', bodyOf(request) as Partial<TemplateWire>), 201),
      'PATCH /api/v1/templates/t1': (request) =>
        json({ ...held()[0], ...(bodyOf(request) as object), version: 2 }),
      'POST /api/v1/templates/t1/archive': () => json({ ...held()[0], is_archived: true }),
      ...extra,
    }),
  );
}

const table = () => screen.findByRole('table', { name: 'Templates' });
/** What user-event types for the text: its braces and brackets are key names otherwise. */
const literally = (text: string) => text.replace(/[{[]/g, '$&$&');
const templateCalls = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.includes('/templates'));
const rowOf = (name: string) =>
  within(screen.getByRole('table', { name: 'Templates' }))
    .getByText(name)
    .closest('tr') as HTMLElement;
const shownNames = () =>
  within(screen.getByRole('table', { name: 'Templates' }))
    .getAllByRole('row')
    .slice(1)
    .map((row) => row.querySelector('td span')?.textContent);

describe('the Templates screen', () => {
  it('lists the held templates with their columns', async () => {
    signInAs(MANAGER);
    service();
    renderAt('/app/templates');
    await table();
    expect(shownNames()).toEqual(['Order confirmed', 'Malipo', 'Old promo']);
    const cells = (name: string) =>
      Array.from(rowOf(name).querySelectorAll('td'), (cell) => cell.textContent);
    expect(cells('Order confirmed').slice(0, 5)).toEqual([
      'Order confirmedHi {{1}}, order {{2}} is confirmed.',
      'Utility',
      'EN',
      '2 vars',
      'Active',
    ]);
    expect(cells('Malipo').slice(1, 5)).toEqual(['Service', 'SW', '1 var', 'Draft']);
    expect(cells('Old promo').slice(1, 5)).toEqual(['Marketing', 'EN-KE', '—', 'Archived']);
  });

  it.each([
    [
      'a manager',
      MANAGER,
      ['New template'],
      ['Edit Order confirmed', 'Duplicate Order confirmed', 'Archive Order confirmed'],
      ['Edit Old promo', 'Duplicate Old promo', 'Restore Old promo'],
    ],
    [
      'an editor',
      ['templates.view', 'templates.edit'],
      [],
      ['Edit Order confirmed'],
      ['Edit Old promo'],
    ],
    [
      'an archivist',
      ['templates.view', 'templates.archive'],
      [],
      ['Archive Order confirmed'],
      ['Restore Old promo'],
    ],
    ['a viewer', ['templates.view'], [], [], []],
  ])('offers %s only the buttons their keys allow', async (_, keys, header, active, archived) => {
    signInAs(keys);
    service();
    renderAt('/app/templates');
    await table();
    const buttons = (row: HTMLElement) =>
      within(row)
        .queryAllByRole('button')
        .map((button) => button.getAttribute('aria-label'));
    expect(buttons(rowOf('Order confirmed'))).toEqual(active);
    expect(buttons(rowOf('Old promo'))).toEqual(archived);
    expect(
      screen.queryAllByRole('button', { name: 'New template' }).map((b) => b.textContent),
    ).toEqual(header);
  });

  it('without templates.view shows the restricted state and reads nothing', async () => {
    signInAs(['templates.create']);
    const { sent } = service();
    renderAt('/app/templates');
    expect(
      await screen.findByText('You need the "templates.view" permission to view this section.'),
    ).toBeVisible();
    expect(templateCalls(sent)).toEqual([]);
  });

  it.each([
    ['/app/templates?status=archived', ['Old promo']],
    ['/app/templates?category=service', ['Malipo']],
    ['/app/templates?language=EN', ['Order confirmed']],
    ['/app/templates?q=HABARI', ['Malipo']],
    ['/app/templates?q=en-ke', ['Old promo']],
    ['/app/templates?status=approved_mock&language=en', ['Order confirmed']],
    ['/app/templates?size=10&page=0', ['Order confirmed', 'Malipo', 'Old promo']],
  ])('%s narrows the list to %j', async (path, names) => {
    signInAs(MANAGER);
    const { sent } = service();
    renderAt(path);
    await table();
    expect(shownNames()).toEqual(names);
    // Narrowing happens on the held list; the service is asked once, as the store always asks.
    expect(templateCalls(sent)).toEqual(['GET /api/v1/templates']);
  });

  it('filters through the address, dropping the page, and clears them all at once', async () => {
    signInAs(MANAGER);
    const many = Array.from({ length: 25 }, (_, i) =>
      templateWire(`t${i + 10}`, { name: `Bulk ${i + 10}`, language: i % 2 ? 'sw' : 'en' }),
    );
    service([...held(), ...many]);
    const router = renderAt('/app/templates?page=1');
    const user = userEvent.setup();
    await table();
    expect(shownNames()).toHaveLength(8);

    const language = screen.getByLabelText('Language');
    expect(Array.from((language as HTMLSelectElement).options, (o) => o.text)).toEqual([
      'All',
      'EN',
      'EN-KE',
      'SW',
    ]);
    await user.selectOptions(language, 'sw');
    expect(router.state.location.search).toBe('?language=sw');
    expect(shownNames()).toEqual(['Malipo', ...many.filter((_, i) => i % 2).map((t) => t.name)]);

    await user.type(screen.getByLabelText('Search templates'), 'bulk 1');
    await waitFor(() =>
      expect(shownNames()).toEqual(['Bulk 11', 'Bulk 13', 'Bulk 15', 'Bulk 17', 'Bulk 19']),
    );
    expect(router.state.location.search).toBe('?language=sw&q=bulk+1');

    await user.click(screen.getByRole('button', { name: 'Clear all filters' }));
    expect(router.state.location.search).toBe('');
    expect(shownNames()).toHaveLength(20);
  });

  it.each([
    [
      'nothing held',
      '/app/templates',
      [],
      'No templates yet',
      'Create an internal template before building a broadcast. No provider approval is implied.',
    ],
    [
      'nothing held, filtered',
      '/app/templates?status=draft',
      [],
      'No templates found',
      'Adjust the search or filters to review other templates.',
    ],
    [
      'nothing matching',
      '/app/templates?q=zzz',
      held(),
      'No templates found',
      'Adjust the search or filters to review other templates.',
    ],
  ])('with %s says so', async (_, path, templates, title, description) => {
    signInAs(MANAGER);
    service(templates);
    renderAt(path);
    expect(await screen.findByText(title)).toBeVisible();
    expect(screen.getByText(description)).toBeVisible();
  });

  it('a failed load offers to try again, which reads the list again', async () => {
    signInAs(MANAGER);
    let fail = true;
    const { sent } = service(held(), {
      'GET /api/v1/templates': () =>
        fail
          ? json({ detail: 'Service Unavailable' }, 503, 'Unavailable')
          : json(templateListWire(held())),
    });
    renderAt('/app/templates');
    const user = userEvent.setup();
    expect(await screen.findByText('Templates could not be loaded.')).toBeVisible();
    fail = false;
    await user.click(screen.getByRole('button', { name: 'Try again' }));
    await table();
    expect(templateCalls(sent)).toEqual(['GET /api/v1/templates', 'GET /api/v1/templates']);
  });

  it('archives a row at once, which then offers Restore until the next load', async () => {
    signInAs(MANAGER);
    const { sent } = service();
    renderAt('/app/templates');
    const user = userEvent.setup();
    await table();
    await user.click(screen.getByRole('button', { name: 'Archive Order confirmed' }));
    expect(await screen.findByRole('button', { name: 'Restore Order confirmed' })).toBeVisible();
    expect(calls(sent)).toContain('POST /api/v1/templates/t1/archive');
    expect(useAppStore.getState().toast?.title).toBe('Template archived');
  });
});

describe('the template editor', () => {
  const editor = () => screen.getByRole('dialog', { name: 'Create template' });

  async function openNew() {
    signInAs(MANAGER);
    const fake = service();
    renderAt('/app/templates');
    const user = userEvent.setup();
    await table();
    await user.click(screen.getByRole('button', { name: 'New template' }));
    return { ...fake, user };
  }

  it('checks the rules in order, one message at a time, and creates with the chosen status', async () => {
    const { sent, user } = await openNew();
    expect(screen.getByLabelText(/^Template name/)).toHaveFocus();
    const submit = () =>
      user.click(within(editor()).getByRole('button', { name: 'Create template' }));
    const problem = () =>
      within(editor())
        .getAllByRole('alert')
        .map((alert) => alert.textContent);

    const field = (label: string) => within(editor()).getByLabelText(new RegExp(`^${label}`));
    await user.clear(field('Language'));
    await user.type(field('Language'), 'en-ke');
    await submit();
    expect(problem()).toEqual(['Template name is required.', 'Template name is required.']);
    expect(screen.getByLabelText(/^Template name/)).toHaveFocus();

    const steps: [string, string, string][] = [
      [
        'Template name',
        '  Order ready  ',
        'Language must use a supported code such as en or en-KE.',
      ],
      ['Language', 'en-KE', 'Template body is required.'],
      ['Body', 'Hello {{1}}, order {{2}}', 'Variable names must be unique.'],
    ];
    await user.type(screen.getByLabelText('Variable names'), 'Name, name, order-id');
    for (const [name, text, next] of steps) {
      await user.clear(field(name));
      await user.type(field(name), literally(text));
      await submit();
      expect(problem()).toEqual([next]);
    }
    await user.clear(screen.getByLabelText('Variable names'));
    await user.type(screen.getByLabelText('Variable names'), 'name, order-id');
    await submit();
    expect(problem()).toEqual([
      'Variable names may only contain letters, numbers, and underscores.',
    ]);
    expect(calls(sent)).not.toContain('POST /api/v1/templates');

    await user.clear(screen.getByLabelText('Variable names'));
    await user.type(screen.getByLabelText('Variable names'), 'a, , b,');
    await user.selectOptions(field('Category'), 'utility');
    await user.selectOptions(field('Internal status'), 'approved_mock');
    await submit();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(bodyOf(sent.find((request) => request.method === 'POST'))).toEqual({
      name: 'Order ready',
      body: 'Hello {{1}}, order {{2}}',
      variables: ['a', 'b'],
      category: 'utility',
      language: 'en-KE',
      status: 'approved_mock',
    });
    expect(shownNames()[0]).toBe('Order ready');
    expect(useAppStore.getState().toast?.title).toBe('Template created');
  });

  it('previews the body as typed: markup as its characters, line breaks kept', async () => {
    const { user } = await openNew();
    const preview = screen.getByTestId('template-preview');
    expect(preview).toHaveTextContent('Template body preview appears here.');
    const facts = within(screen.getByRole('region', { name: 'Template preview' }));
    expect(facts.getByText('Positional').nextSibling).toHaveTextContent('None');

    const body = within(screen.getByRole('dialog')).getByLabelText(/^Body/);
    await user.type(body, literally('<b>x</b> {{1}}{{2}} and {{1}}'));
    await user.type(body, '{Enter}');
    await user.type(body, literally('<script>alert(1)</script>'));
    await user.type(screen.getByLabelText('Variable names'), 'customer_name, order');
    expect(preview.textContent).toBe('<b>x</b> {{1}}{{2}} and {{1}}\n<script>alert(1)</script>');
    expect(preview.querySelector('b, script')).toBeNull();
    expect(facts.getByText('Positional').nextSibling).toHaveTextContent('{{1}}, {{2}}, {{1}}');
    expect(facts.getByText('Variables').nextSibling).toHaveTextContent('2');
    expect(facts.getByText('Provider').nextSibling).toHaveTextContent('Not managed');
  });

  it('edits a template with its version and status, and Escape closes without saving', async () => {
    signInAs(MANAGER);
    const { sent } = service();
    renderAt('/app/templates');
    const user = userEvent.setup();
    await table();
    await user.click(screen.getByRole('button', { name: 'Edit Order confirmed' }));
    const dialog = screen.getByRole('dialog', { name: 'Edit template' });
    expect(screen.getByLabelText('Variable names')).toHaveValue('1, 2');
    expect(screen.getByLabelText('Internal status')).toHaveValue('approved_mock');
    await user.keyboard('{Escape}');
    expect(dialog).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Edit Order confirmed' }));
    await user.clear(screen.getByLabelText(/^Template name/));
    await user.type(screen.getByLabelText(/^Template name/), 'Order confirmed!');
    await user.selectOptions(screen.getByLabelText('Internal status'), 'archived');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(calls(sent).filter((call) => !call.startsWith('GET'))).toEqual([
      'PATCH /api/v1/templates/t1',
      'POST /api/v1/templates/t1/archive',
    ]);
    expect(bodyOf(sent.find((request) => request.method === 'PATCH'))).toEqual({
      name: 'Order confirmed!',
      body: 'Hi {{1}}, order {{2}} is confirmed.',
      variables: ['1', '2'],
      category: 'utility',
      language: 'en',
      expected_version: 1,
    });
    expect(useAppStore.getState().toast?.title).toBe('Template saved');
  });

  it.each([
    [422, 'Template body is required.', 'Template body is required.'],
    [
      409,
      'This record was modified by another user. Reload the page and try again.',
      'This record was modified by another user. Reload the page and try again.',
    ],
    [500, 'boom', 'The template could not be saved. Refresh and try again.'],
  ])('a refused save (%i) stays open and says why', async (status, detail, shown) => {
    signInAs(MANAGER);
    service(held(), { 'PATCH /api/v1/templates/t1': () => json({ detail }, status) });
    renderAt('/app/templates');
    const user = userEvent.setup();
    await table();
    await user.click(screen.getByRole('button', { name: 'Edit Order confirmed' }));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    const dialog = screen.getByRole('dialog', { name: 'Edit template' });
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(shown);
    expect(within(dialog).getByRole('button', { name: 'Save changes' })).toBeEnabled();
  });
});
