import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '@/app/store';
import type { CatalogueRowWire } from '@/features/catalogues/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import {
  catalogueProductWire,
  cataloguePageWire,
  catalogueRowWire,
  catalogueWire,
  productPageWire,
  productRowWire,
} from '@/test/wire/catalogues';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/catalogues/catalogue-list-screen';
import '@/features/catalogues/catalogue-detail-screen';

const OWNER = ['catalogues.view', 'catalogues.create', 'catalogues.edit', 'catalogues.archive'];
const VIEWER = ['catalogues.view'];

const rows: CatalogueRowWire[] = [
  catalogueRowWire('k1', {
    name: 'Living Room Essentials',
    description: 'Sofas, rugs and lamps for the season',
    product_ids: ['p1', 'p2'],
  }),
  catalogueRowWire('k2', { name: 'Bedroom', product_ids: ['p3'], status: 'draft' }),
  catalogueRowWire('k3', { name: 'Old stock', status: 'archived' }),
];

/** Answers the list by its query: a search for "nothing" or the draft filter finds no rows. */
function service(items = rows, extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/catalogues': (_, query) =>
        json(
          cataloguePageWire(
            query.get('search') === 'nothing' || query.get('status') === 'draft' ? [] : items,
          ),
        ),
      'GET /api/v1/products': () =>
        json(
          productPageWire([
            productRowWire('p1', 'Amani sofa'),
            productRowWire('p2', 'Kikoi rug'),
            productRowWire('p3', 'Sisal lamp'),
          ]),
        ),
      ...extra,
    }),
  );
}

const listRequests = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.startsWith('GET /api/v1/catalogues'));

const render = (permissions: string[], path = '/app/catalogues') => {
  signInAs(permissions);
  return { router: renderAt(path), user: userEvent.setup() };
};

const rowOf = (name: string) =>
  within(screen.getByText(name, { selector: 'button' }).closest('tr') as HTMLElement);

describe('catalogue list', () => {
  it('shows every catalogue with its status, product count and description', async () => {
    const { sent } = service([
      ...rows,
      catalogueRowWire('k4', { name: 'Imported', status: 'published' }),
    ]);
    const { router, user } = render(VIEWER);
    const table = await screen.findByRole('table', { name: 'Catalogues table' });
    await within(table).findByText('Living Room Essentials');
    expect(listRequests(sent)).toEqual(['GET /api/v1/catalogues']);
    expect(screen.getByText('4 catalogues')).toBeVisible();
    expect(rowOf('Living Room Essentials').getByText('2 products')).toBeVisible();
    expect(rowOf('Living Room Essentials').getByText(rows[0]?.description ?? '')).toBeVisible();
    expect(rowOf('Bedroom').getByText('1 product')).toBeVisible();
    expect(rowOf('Old stock').getByText('—')).toBeVisible();
    expect(rowOf('Bedroom').getByText('Draft').closest('[data-tone]')).toHaveAttribute(
      'data-tone',
      'neutral',
    );
    expect(
      rowOf('Living Room Essentials').getByText('Active').closest('[data-tone]'),
    ).toHaveAttribute('data-tone', 'success');
    expect(rowOf('Imported').getByText('Neutral')).toBeVisible();

    await user.click(within(table).getByRole('button', { name: 'Bedroom' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/catalogues/k2'));
  });

  it.each([
    [1, '1 catalogue'],
    [2, '2 catalogues'],
  ])('counts %i as "%s"', async (count, text) => {
    service(rows.slice(0, count));
    render(VIEWER);
    expect(await screen.findByText(text)).toBeVisible();
  });

  it.each([
    [
      'nothing held',
      '/app/catalogues',
      [],
      'No catalogues yet',
      'Create a catalogue after adding products to group them for your customers.',
      'Create catalogue',
    ],
    [
      'a search',
      '/app/catalogues?q=nothing',
      rows,
      'No search results',
      'No catalogues matched your search. Try a different term.',
      'Clear all filters',
    ],
    [
      'a status',
      '/app/catalogues?status=draft',
      rows,
      'No matches',
      'No catalogues match the active filters. Clear filters to see all.',
      'Clear all filters',
    ],
  ])('empty after %s says why', async (_, path, items, title, text, action) => {
    service(items);
    render(OWNER, path);
    expect(await screen.findByText(title)).toBeVisible();
    const table = screen.getByRole('table', { name: 'Catalogues table' });
    expect(within(table).getByText(text)).toBeVisible();
    expect(within(table).getByRole('button', { name: action })).toBeVisible();
  });

  it('reads search and status from the address and clears both with one reload', async () => {
    const { sent } = service();
    const { router, user } = render(VIEWER, '/app/catalogues?status=archived&q=old');
    await screen.findByText('Living Room Essentials');
    expect(listRequests(sent)).toEqual(['GET /api/v1/catalogues?search=old&status=archived']);
    expect(screen.getByLabelText('Status')).toHaveDisplayValue('Archived');
    expect(screen.getByLabelText('Search catalogues')).toHaveValue('old');

    await user.selectOptions(screen.getByLabelText('Status'), 'Draft');
    await waitFor(() =>
      expect(listRequests(sent).at(-1)).toBe('GET /api/v1/catalogues?search=old&status=draft'),
    );
    const before = listRequests(sent).length;
    await user.click(
      screen.getAllByRole('button', { name: 'Clear all filters' })[0] as HTMLElement,
    );
    await waitFor(() => expect(router.state.location.search).toBe(''));
    await waitFor(() => expect(listRequests(sent).at(-1)).toBe('GET /api/v1/catalogues'));
    expect(listRequests(sent)).toHaveLength(before + 1);
  });

  it.each([
    [VIEWER, ['Open catalogue']],
    [
      ['catalogues.view', 'catalogues.edit'],
      ['Open catalogue', 'Edit'],
    ],
    [OWNER, ['Open catalogue', 'Edit', 'Archive', 'Restore']],
  ])('the row menu with %j offers %j', async (permissions, items) => {
    service();
    const { user } = render(permissions);
    await screen.findByText('Living Room Essentials');
    expect(screen.queryAllByRole('button', { name: 'Create catalogue' }).length > 0).toBe(
      permissions.includes('catalogues.create'),
    );
    await user.click(rowOf('Bedroom').getByRole('button', { name: 'Row actions' }));
    const menu = await screen.findByRole('menu');
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((item) => item.textContent),
    ).toEqual(items);
  });

  it('archives and restores from the row menu at once, each only where it applies', async () => {
    const { sent } = service(rows, {
      'POST /api/v1/catalogues/k1/archive': () =>
        json(catalogueWire('k1', [], { ...rows[0], status: 'archived' })),
      'POST /api/v1/catalogues/k3/restore': () =>
        json(catalogueWire('k3', [], { ...rows[2], status: 'active' })),
    });
    const { user } = render(OWNER);
    await screen.findByText('Living Room Essentials');

    await user.click(rowOf('Old stock').getByRole('button', { name: 'Row actions' }));
    expect(await screen.findByRole('menuitem', { name: 'Archive' })).toHaveAttribute(
      'data-disabled',
    );
    await user.click(screen.getByRole('menuitem', { name: 'Restore' }));
    await waitFor(() => expect(calls(sent)).toContain('POST /api/v1/catalogues/k3/restore'));
    await waitFor(() => expect(useAppStore.getState().toast?.title).toBe('Catalogue restored'));

    await user.click(rowOf('Living Room Essentials').getByRole('button', { name: 'Row actions' }));
    expect(await screen.findByRole('menuitem', { name: 'Restore' })).toHaveAttribute(
      'data-disabled',
    );
    const reloads = listRequests(sent).length;
    await user.click(screen.getByRole('menuitem', { name: 'Archive' }));
    await waitFor(() => expect(useAppStore.getState().toast?.title).toBe('Catalogue archived'));
    expect(calls(sent)).toContain('POST /api/v1/catalogues/k1/archive');
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(listRequests(sent).length).toBeGreaterThan(reloads));
  });

  it('creates a catalogue with the products checked, in checking order, and opens it', async () => {
    const { sent } = service([], {
      'POST /api/v1/catalogues': (request) => {
        const body = bodyOf(request) as { name: string; product_ids: string[] };
        return json(
          catalogueWire(
            'k9',
            body.product_ids.map((id) =>
              catalogueProductWire(id, id === 'p3' ? 'Sisal lamp' : 'Amani sofa'),
            ),
            { name: body.name },
          ),
          201,
        );
      },
      'GET /api/v1/catalogues/k9': () =>
        json(
          catalogueWire(
            'k9',
            [catalogueProductWire('p3', 'Sisal lamp'), catalogueProductWire('p1', 'Amani sofa')],
            { name: 'Living Room Essentials' },
          ),
        ),
    });
    const { router, user } = render(OWNER);
    await user.click(
      (await screen.findAllByRole('button', { name: 'Create catalogue' }))[0] as HTMLElement,
    );
    const form = await screen.findByRole('dialog', { name: 'Create catalogue' });
    expect(within(form).getByText('Catalogue membership')).toBeVisible();
    expect(within(form).getByLabelText('Status')).toHaveValue('draft');

    await user.click(within(form).getByRole('button', { name: 'Save catalogue' }));
    expect(await within(form).findByText('Name is required.')).toBeVisible();
    expect(calls(sent)).not.toContain('POST /api/v1/catalogues');

    await user.type(within(form).getByLabelText(/^Name/), 'Living Room Essentials');
    await user.type(within(form).getByLabelText('Description'), 'For the season');
    await user.click(await within(form).findByRole('checkbox', { name: 'Sisal lamp' }));
    await user.click(within(form).getByRole('checkbox', { name: 'Kikoi rug' }));
    await user.click(within(form).getByRole('checkbox', { name: 'Amani sofa' }));
    await user.click(within(form).getByRole('checkbox', { name: 'Kikoi rug' }));
    await user.click(within(form).getByRole('button', { name: 'Save catalogue' }));

    await waitFor(() => expect(router.state.location.pathname).toBe('/app/catalogues/k9'));
    const create = sent.find((request) => request.method === 'POST');
    expect(bodyOf(create)).toEqual({
      name: 'Living Room Essentials',
      description: 'For the season',
      status: 'draft',
      product_ids: ['p3', 'p1'],
    });
    expect(
      await screen.findByRole('heading', { level: 1, name: 'Living Room Essentials' }),
    ).toBeVisible();
    expect(useAppStore.getState().toast?.title).toBe('Catalogue created');
  });

  it('keeps the form open with the refusal when a save fails', async () => {
    service(rows, {
      'POST /api/v1/catalogues': () =>
        json({ detail: 'A catalogue needs a shorter name.' }, 422, 'Unprocessable Entity'),
    });
    const { user } = render(OWNER);
    await user.click(
      (await screen.findAllByRole('button', { name: 'Create catalogue' }))[0] as HTMLElement,
    );
    const form = await screen.findByRole('dialog', { name: 'Create catalogue' });
    await user.type(within(form).getByLabelText(/^Name/), 'Sofas');
    await user.click(within(form).getByRole('button', { name: 'Save catalogue' }));
    expect(await within(form).findByText('A catalogue needs a shorter name.')).toBeVisible();
    expect(within(form).getByRole('button', { name: 'Save catalogue' })).toBeEnabled();
    expect(useAppStore.getState().toast).toMatchObject({
      title: 'Catalogue not saved',
    });

    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});
