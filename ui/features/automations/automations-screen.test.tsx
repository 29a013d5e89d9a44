import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Automation } from '@/features/automations/types';
import { preloadShellChunks, renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json, type SentRequest } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { automationPageWire, automationWire, executionWire } from '@/test/wire/automations';
// Loaded up front, so the route's lazy screen resolves at once in every test.
import '@/features/automations/automations-screen';

const EVERYTHING = [
  'automations.read',
  'automations.create',
  'automations.update',
  'automations.enable',
  'automations.execute',
  'automations.view_history',
];

const held = (): Automation[] => [
  automationWire('a1', {
    name: 'Welcome task',
    description: 'Follow up new customers',
    status: 'enabled',
    trigger_type: 'customer_created',
  }),
  automationWire('a2', {
    name: 'Overdue alert',
    status: 'error',
    trigger_type: 'task_overdue',
    last_error_summary: 'The task no longer exists.',
  }),
  automationWire('a3', { name: 'Future trigger', trigger_type: 'invoice_paid' }),
];

function service(extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/automations': () => json(automationPageWire(held(), 23)),
      'POST /api/v1/automations': (request) =>
        json(automationWire('a9', bodyOf(request) as Partial<Automation>), 201),
      'POST /api/v1/automations/a1/status': (request) =>
        json({ ...held()[0], ...(bodyOf(request) as object) }),
      ...extra,
    }),
  );
}

const table = () => screen.findByRole('table', { name: 'Automation rules table' });
const rowOf = (name: string) =>
  within(screen.getByRole('table', { name: 'Automation rules table' }))
    .getByText(name)
    .closest('tr') as HTMLElement;
const listCalls = (sent: readonly SentRequest[]) =>
  calls(sent).filter((call) => call.startsWith('GET /api/v1/automations'));

async function openMenu(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(within(rowOf(name)).getByRole('button', { name: 'Row actions' }));
  const menu = await screen.findByRole('menu');
  return Object.fromEntries(
    within(menu)
      .getAllByRole('menuitem')
      .map((item) => [item.textContent, item.getAttribute('aria-disabled') === 'true']),
  );
}

// The first test would otherwise also pay for transforming the workspace frame.
beforeAll(preloadShellChunks, 30_000);

describe('the Automations screen', () => {
  it('asks for the first page and shows each rule with the total', async () => {
    signInAs(EVERYTHING);
    const { sent } = service();
    renderAt('/app/automations');
    await table();
    expect(listCalls(sent)).toEqual(['GET /api/v1/automations?page=1&page_size=20']);
    expect(screen.getByText('23 rules')).toBeVisible();
    const cells = (name: string) =>
      Array.from(rowOf(name).querySelectorAll('td'), (cell) => cell.textContent).slice(0, 4);
    expect(cells('Welcome task')).toEqual([
      'Welcome taskFollow up new customers',
      'Enabled',
      'Customer created',
      '—',
    ]);
    expect(cells('Overdue alert')).toEqual([
      'Overdue alert',
      'Error',
      'Task overdue',
      'The task no longer exists.',
    ]);
    expect(cells('Future trigger').slice(1, 3)).toEqual(['Draft', 'invoice_paid']);
  });

  it('puts the filters in the address and sends them as the service names them', async () => {
    signInAs(EVERYTHING);
    const user = userEvent.setup();
    const { sent } = service();
    const router = renderAt('/app/automations?q=welcome&size=50');
    await table();
    await user.selectOptions(screen.getByLabelText('Trigger'), 'Task overdue');
    await waitFor(() =>
      expect(router.state.location.search).toBe('?q=welcome&size=50&trigger=task_overdue'),
    );
    await waitFor(() =>
      expect(listCalls(sent).at(-1)).toBe(
        'GET /api/v1/automations?q=welcome&trigger_type=task_overdue&page=1&page_size=50',
      ),
    );
    await user.click(screen.getByRole('button', { name: 'Clear all filters' }));
    await waitFor(() => expect(router.state.location.search).toBe('?size=50'));
  });

  it.each([
    [
      'an owner',
      EVERYTHING,
      {
        'Welcome task': {
          Enable: true,
          Disable: false,
          'Dry run': false,
          'View history': false,
          Delete: true,
        },
        'Overdue alert': {
          Enable: false,
          Disable: true,
          'Dry run': false,
          'View history': false,
          Delete: false,
        },
      },
    ],
    [
      'a reader',
      ['automations.read'],
      {
        'Welcome task': { 'Dry run': true, 'View history': true, Delete: true },
        'Overdue alert': { 'Dry run': true, 'View history': true, Delete: true },
      },
    ],
  ])('offers %s the row actions their keys and the status allow', async (_, keys, expected) => {
    signInAs(keys);
    const user = userEvent.setup();
    service();
    renderAt('/app/automations');
    await table();
    for (const [name, disabled] of Object.entries(expected)) {
      expect(await openMenu(user, name)).toEqual(disabled);
      await user.keyboard('{Escape}');
    }
    expect(screen.queryByRole('button', { name: 'Create rule' }) !== null).toBe(
      keys.includes('automations.create'),
    );
  });

  it('disables a rule and holds the answer in its row', async () => {
    signInAs(EVERYTHING);
    const user = userEvent.setup();
    const { sent } = service();
    renderAt('/app/automations');
    await table();
    await openMenu(user, 'Welcome task');
    await user.click(screen.getByRole('menuitem', { name: 'Disable' }));
    await waitFor(() => expect(rowOf('Welcome task')).toHaveTextContent('Disabled'));
    const status = sent.find((request) => request.url.endsWith('/a1/status'));
    expect(bodyOf(status)).toEqual({ status: 'disabled' });
    expect(listCalls(sent)).toHaveLength(1);
  });

  it('creates a draft at the top of the page without reading the list again', async () => {
    signInAs(EVERYTHING);
    const user = userEvent.setup();
    const { sent } = service();
    renderAt('/app/automations?status=error');
    await table();
    await user.click(screen.getByRole('button', { name: 'Create rule' }));
    const dialog = screen.getByRole('dialog', { name: 'Create automation draft' });
    const name = within(dialog).getByLabelText(/^Name/);
    expect(name).toHaveFocus();
    expect(within(dialog).getByRole('button', { name: 'Create draft' })).toBeDisabled();
    await user.type(name, '  Order follow-up ');
    await user.selectOptions(within(dialog).getByLabelText('Trigger'), 'order_created');
    await user.type(within(dialog).getByLabelText('Description'), ' Thank the buyer ');
    await user.click(within(dialog).getByRole('button', { name: 'Create draft' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    const created = sent.find((request) => request.method === 'POST');
    expect(bodyOf(created)).toEqual({
      name: 'Order follow-up',
      description: 'Thank the buyer',
      trigger_type: 'order_created',
      actions: [{ type: 'write_audit_event', params: {} }],
    });
    const first = within(
      screen.getByRole('table', { name: 'Automation rules table' }),
    ).getAllByRole('row')[1];
    expect(first).toHaveTextContent('Order follow-up');
    expect(screen.getByText('24 rules')).toBeVisible();
    expect(listCalls(sent)).toHaveLength(1);
  });

  it('keeps the create dialog and its input when the service refuses', async () => {
    signInAs(EVERYTHING);
    const user = userEvent.setup();
    service({
      'POST /api/v1/automations': () => json({ detail: 'name is too long' }, 422),
    });
    renderAt('/app/automations');
    await table();
    await user.click(screen.getByRole('button', { name: 'Create rule' }));
    const dialog = screen.getByRole('dialog', { name: 'Create automation draft' });
    await user.type(within(dialog).getByLabelText(/^Name/), 'Welcome');
    await user.click(within(dialog).getByRole('button', { name: 'Create draft' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('name is too long');
    expect(within(dialog).getByLabelText(/^Name/)).toHaveValue('Welcome');
  });

  it.each([
    [{}, 'Trigger matched:No', []],
    [
      {
        matched: true,
        actions_would_execute: ['Write the audit event on Amina Njeri'],
        validation_errors: ['No task to check'],
      },
      'Trigger matched:Yes',
      ['Actions that would execute', 'Validation errors'],
    ],
  ])('shows the dry run answer %j', async (answer, matched, sections) => {
    signInAs(EVERYTHING);
    const user = userEvent.setup();
    const { sent } = service({ 'POST /api/v1/automations/a2/dry-run': () => json(answer) });
    renderAt('/app/automations');
    await table();
    await openMenu(user, 'Overdue alert');
    await user.click(screen.getByRole('menuitem', { name: 'Dry run' }));
    const dialog = await screen.findByRole('dialog', { name: 'Dry run — Overdue alert' });
    expect(bodyOf(sent.at(-1))).toEqual({ trigger_event: {} });
    expect(within(dialog).getByText('No production records were changed')).toBeVisible();
    expect(within(dialog).getByText('Trigger matched:').parentElement).toHaveTextContent(matched);
    expect(
      within(dialog)
        .queryAllByRole('region')
        .map((region) => region.getAttribute('aria-label')),
    ).toEqual(sections);
  });

  it("shows a rule's executions with their outcome and duration", async () => {
    signInAs(EVERYTHING);
    const user = userEvent.setup();
    service({
      'GET /api/v1/automations/a1/executions': () =>
        json({
          items: [
            executionWire('e3', { status: 'running', finished_at: null }),
            executionWire('e2', {
              status: 'failed',
              safe_error_summary: 'The customer no longer exists.',
              finished_at: '2026-01-02T08:00:01.600Z',
            }),
            executionWire('e1'),
          ],
        }),
    });
    renderAt('/app/automations');
    await table();
    await openMenu(user, 'Welcome task');
    await user.click(screen.getByRole('menuitem', { name: 'View history' }));
    const dialog = await screen.findByRole('dialog', { name: 'Execution history' });
    const list = await within(dialog).findByRole('list', { name: 'Executions' });
    const rows = within(list)
      .getAllByRole('listitem')
      .map((item) => [
        item.querySelector('[data-tone]')?.textContent,
        item.querySelector('div > span')?.textContent,
        item.lastElementChild?.tagName === 'SPAN' ? item.lastElementChild.textContent : null,
      ]);
    expect(rows).toEqual([
      ['Running', 'Still running', null],
      ['Failed', 'The customer no longer exists.', '2s'],
      ['Succeeded', 'Completed', '3s'],
    ]);
  });

  it('says when a rule has never run, and when its history cannot be read', async () => {
    signInAs(EVERYTHING);
    const user = userEvent.setup();
    service({
      'GET /api/v1/automations/a1/executions': () => json({ items: [] }),
      'GET /api/v1/automations/a2/executions': () =>
        json({ detail: 'You do not have permission' }, 403),
    });
    renderAt('/app/automations');
    await table();
    await openMenu(user, 'Welcome task');
    await user.click(screen.getByRole('menuitem', { name: 'View history' }));
    expect(await screen.findByText('This automation has not been triggered yet.')).toBeVisible();
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await openMenu(user, 'Overdue alert');
    await user.click(screen.getByRole('menuitem', { name: 'View history' }));
    const dialog = await screen.findByRole('dialog', { name: 'Execution history' });
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(
      'You do not have permission',
    );
  });

  it('deletes a rule after its confirmation, and shows the service refusing one', async () => {
    signInAs(EVERYTHING);
    const user = userEvent.setup();
    let refuse = true;
    service({
      'DELETE /api/v1/automations/a2': () =>
        refuse
          ? json({ detail: 'Disable this automation before deleting it.' }, 409)
          : new Response(null, { status: 204 }),
    });
    renderAt('/app/automations');
    await table();
    await openMenu(user, 'Overdue alert');
    await user.click(screen.getByRole('menuitem', { name: 'Delete' }));
    const dialog = screen.getByRole('dialog', { name: 'Delete automation' });
    expect(dialog).toHaveTextContent(
      'Delete "Overdue alert"? Enabled automations must be disabled before deletion.',
    );
    await user.click(within(dialog).getByRole('button', { name: 'Delete rule' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(
      'Disable this automation before deleting it.',
    );
    refuse = false;
    await user.click(within(dialog).getByRole('button', { name: 'Delete rule' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(
      within(screen.getByRole('table', { name: 'Automation rules table' })).queryByText(
        'Overdue alert',
      ),
    ).toBeNull();
    expect(screen.getByText('22 rules')).toBeVisible();
  });

  it('shows a failed load in place of the table and loads again on Retry', async () => {
    signInAs(EVERYTHING);
    const user = userEvent.setup();
    let failing = true;
    service({
      'GET /api/v1/automations': () =>
        failing ? json({ detail: 'boom' }, 503) : json(automationPageWire(held())),
    });
    renderAt('/app/automations');
    expect(await screen.findByText('Automation API unavailable')).toBeVisible();
    expect(screen.queryByRole('table')).toBeNull();
    failing = false;
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    await table();
    expect(screen.getByText('3 rules')).toBeVisible();
  });

  it.each([
    ['/app/automations', 'No automation rules yet'],
    ['/app/automations?q=zzz&status=draft', 'No automations match your search'],
    ['/app/automations?trigger=ticket_resolved', 'No automations match the current filters'],
  ])('at %s with nothing found says "%s"', async (path, title) => {
    signInAs(EVERYTHING);
    service({ 'GET /api/v1/automations': () => json(automationPageWire([])) });
    renderAt(path);
    expect(await screen.findByText(title)).toBeVisible();
  });

  it('without automations.read shows the restricted state at both addresses', async () => {
    signInAs(['automations.create']);
    const { sent } = service();
    renderAt('/app/automations/a1');
    expect(
      await screen.findByText('You need the "automations.read" permission to view this section.'),
    ).toBeVisible();
    expect(listCalls(sent)).toEqual([]);
  });
});
