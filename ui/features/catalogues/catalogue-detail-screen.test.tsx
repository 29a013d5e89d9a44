import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '@/app/store';
import type { CatalogueProductWire, CatalogueWire } from '@/features/catalogues/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import {
  catalogueProductWire,
  cataloguePageWire,
  catalogueWire,
  productPageWire,
  productRowWire,
} from '@/test/wire/catalogues';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/catalogues/catalogue-detail-screen';
import '@/features/catalogues/catalogue-list-screen';

const OWNER = ['catalogues.view', 'catalogues.edit', 'catalogues.archive'];
const VIEWER = ['catalogues.view'];

const PRODUCTS: Record<string, CatalogueProductWire> = {
  p1: catalogueProductWire('p1', 'Amani sofa', { sku: 'SOF-01', unit_price: '45000.00' }),
  p2: catalogueProductWire('p2', 'Kikoi rug', { stock_quantity: 1250, image_placeholder: '' }),
  p3: catalogueProductWire('p3', 'Sisal lamp'),
  p4: catalogueProductWire('p4', 'Zulu cushion'),
};

/**
 * The service holds catalogue k1 and four products; each membership call rewrites k1 and
 * answers with the whole catalogue, as the real one does.
 */
function service(
  members = ['p1', 'p2', 'p3'],
  start: Partial<CatalogueWire> = {},
  extra: Record<string, RouteAnswer> = {},
) {
  let ids = [...members];
  let version = 3;
  let staleEdits = 0;
  let record: Partial<CatalogueWire> = {
    name: 'Living Room Essentials',
    description: 'Sofas, rugs and lamps',
    ...start,
  };
  const whole = () =>
    catalogueWire(
      'k1',
      ids.flatMap((id) => (PRODUCTS[id] ? [PRODUCTS[id]] : [])),
      { ...record, product_ids: ids, version },
    );
  const changed = () => {
    version += 1;
    return json(whole());
  };
  const fake = fakeFetch(
    routes({
      'GET /api/v1/catalogues/k1': () => json(whole()),
      'GET /api/v1/catalogues': () => json(cataloguePageWire([whole()])),
      'GET /api/v1/products': () =>
        json(
          productPageWire(
            Object.values(PRODUCTS).map((product) =>
              productRowWire(product.product_id, product.name),
            ),
          ),
        ),
      'PUT /api/v1/catalogues/k1/products/reorder': (request) => {
        ids = (bodyOf(request) as { product_ids: string[] }).product_ids;
        return changed();
      },
      'POST /api/v1/catalogues/k1/products': (request) => {
        ids = [...ids, (bodyOf(request) as { product_id: string }).product_id];
        return changed();
      },
      'DELETE /api/v1/catalogues/k1/products/p2': () => {
        ids = ids.filter((id) => id !== 'p2');
        return changed();
      },
      'POST /api/v1/catalogues/k1/archive': () => {
        record = { ...record, status: 'archived' };
        return changed();
      },
      'POST /api/v1/catalogues/k1/restore': () => {
        record = { ...record, status: 'active' };
        return changed();
      },
      'PATCH /api/v1/catalogues/k1': (request) => {
        if (staleEdits > 0) {
          staleEdits -= 1;
          return json(
            { detail: 'This record was modified by another user. Reload the page and try again.' },
            409,
            'Conflict',
          );
        }
        const body = bodyOf(request) as { name: string; product_ids: string[] };
        record = { ...record, name: body.name };
        ids = body.product_ids;
        return changed();
      },
      ...extra,
    }),
  );
  return {
    ...fake,
    order: () => ids,
    refuseEdits: (count: number) => {
      staleEdits = count;
    },
  };
}

function renderWith(permissions: string[], path = '/app/catalogues/k1') {
  signInAs(permissions);
  return { router: renderAt(path), user: userEvent.setup() };
}

const heading = (name = 'Living Room Essentials') =>
  screen.findByRole('heading', { level: 1, name });
const rowNames = () =>
  within(screen.getByRole('list', { name: 'Catalogue products' }))
    .getAllByRole('listitem')
    .map((item) => within(item).getByRole('link').querySelector('.font-medium')?.textContent);

describe('catalogue detail', () => {
  it('reads the catalogue by id and shows its members in order with their lines', async () => {
    // A list copy without members shows at once; the read by id brings them.
    useAppStore.setState({
      catalogues: [
        {
          id: 'k1',
          name: 'Living Room Essentials',
          description: '',
          productIds: [],
          status: 'active',
          version: 1,
          createdAt: '2026-01-02T08:00:00Z',
          updatedAt: '2026-01-05T08:00:00Z',
        },
      ],
    });
    const { sent } = service();
    renderWith(VIEWER);
    await heading();
    expect(calls(sent)).toContain('GET /api/v1/catalogues/k1');
    expect(await screen.findByRole('heading', { name: 'Products (3)' })).toBeVisible();
    expect(rowNames()).toEqual(['Amani sofa', 'Kikoi rug', 'Sisal lamp']);
    expect(screen.getByText('Sofas, rugs and lamps')).toBeVisible();
    expect(
      screen.getByText('Product membership and ordering use persisted catalogue actions.'),
    ).toBeVisible();

    const list = within(screen.getByRole('list', { name: 'Catalogue products' }));
    const sofa = list.getByRole('link', { name: /Amani sofa/ });
    expect(sofa).toHaveAttribute('href', '/app/products/p1');
    expect(sofa).toHaveTextContent(/SOF-01 · .*45,000\.00 · 12 units/);
    expect(list.getByRole('link', { name: /Kikoi rug/ })).toHaveTextContent(/📦.*1,250 units/);

    const summary = within(screen.getByRole('complementary', { name: 'Catalogue summary' }));
    expect(summary.getByText('Products').nextElementSibling).toHaveTextContent('3');
    expect(summary.getByText('No provider publication state')).toBeVisible();
    expect(screen.getByText('No catalogue activity feed')).toBeVisible();
    // A viewer changes nothing.
    expect(screen.queryByRole('button', { name: /^Move / })).toBeNull();
    expect(screen.queryByRole('combobox', { name: 'Add product' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Edit' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Archive' })).toBeNull();
  });

  it('says "Catalogue detail workspace" without a description', async () => {
    service(['p1'], { description: '' });
    renderWith(VIEWER);
    await heading();
    expect(screen.getByText('Catalogue detail workspace')).toBeVisible();
  });

  it('moves a product one place, sending the whole order, with Up and Down off at the ends', async () => {
    const { sent, order } = service();
    const { user } = renderWith(OWNER);
    await heading();
    await screen.findByRole('heading', { name: 'Products (3)' });
    expect(screen.getByRole('button', { name: 'Move Amani sofa up' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Move Amani sofa down' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Move Sisal lamp down' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Move Sisal lamp up' })).toBeEnabled();

    await user.click(screen.getByRole('button', { name: 'Move Kikoi rug up' }));
    await waitFor(() => expect(rowNames()).toEqual(['Kikoi rug', 'Amani sofa', 'Sisal lamp']));
    const reorder = sent.find((request) => request.method === 'PUT');
    expect(bodyOf(reorder)).toEqual({ product_ids: ['p2', 'p1', 'p3'] });
    expect(useAppStore.getState().toast?.title).toBe('Catalogue order updated');

    // The next move starts from the answer, not from the first order.
    await user.click(screen.getByRole('button', { name: 'Move Amani sofa down' }));
    await waitFor(() => expect(order()).toEqual(['p2', 'p3', 'p1']));
    await waitFor(() => expect(rowNames()).toEqual(['Kikoi rug', 'Sisal lamp', 'Amani sofa']));
  });

  it('skips a member id without a product and still moves over the whole order', async () => {
    const { order } = service(['p1', 'gone', 'p3']);
    const { user } = renderWith(OWNER);
    await heading();
    expect(await screen.findByRole('heading', { name: 'Products (2)' })).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Move Sisal lamp up' }));
    await waitFor(() => expect(order()).toEqual(['p1', 'p3', 'gone']));
  });

  it('adds a product from the select, which offers only products not yet included', async () => {
    const { sent } = service(['p1', 'p2']);
    const { user } = renderWith(OWNER);
    await heading();
    const select = await screen.findByRole('combobox', { name: 'Add product' });
    await waitFor(() =>
      expect(
        within(select)
          .getAllByRole('option')
          .map((option) => option.textContent),
      ).toEqual(['Sisal lamp', 'Zulu cushion']),
    );
    expect(select).toHaveDisplayValue('Sisal lamp');
    await user.selectOptions(select, 'Zulu cushion');
    await user.click(screen.getByRole('button', { name: 'Add' }));
    await waitFor(() => expect(rowNames()).toEqual(['Amani sofa', 'Kikoi rug', 'Zulu cushion']));
    expect(bodyOf(sent.find((request) => request.method === 'POST'))).toEqual({
      product_id: 'p4',
    });
    expect(useAppStore.getState().toast?.title).toBe('Product added');
    expect(select).toHaveDisplayValue('Sisal lamp');

    await user.click(screen.getByRole('button', { name: 'Add' }));
    await waitFor(() => expect(select).toBeDisabled());
    expect(
      within(select)
        .getAllByRole('option')
        .map((option) => option.textContent),
    ).toEqual(['All products are already included']);
    expect(screen.getByRole('button', { name: 'Add' })).toBeDisabled();
  });

  it('removes a product after confirmation', async () => {
    const { sent } = service();
    const { user } = renderWith(OWNER);
    await heading();
    await user.click(
      await screen.findByRole('button', { name: 'Remove Kikoi rug from catalogue' }),
    );
    const dialog = await screen.findByRole('dialog', { name: 'Remove product from catalogue' });
    expect(dialog).toHaveTextContent(
      'Remove Kikoi rug from this catalogue? The product record is preserved and can be added back.',
    );
    await user.click(within(dialog).getByRole('button', { name: 'Remove product' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(calls(sent)).toContain('DELETE /api/v1/catalogues/k1/products/p2');
    expect(rowNames()).toEqual(['Amani sofa', 'Sisal lamp']);
    expect(useAppStore.getState().toast?.title).toBe('Product removed');
  });

  it('archives and restores after confirmation', async () => {
    const { sent } = service();
    const { user } = renderWith(OWNER);
    await heading();
    await user.click(screen.getByRole('button', { name: 'Archive' }));
    let dialog = await screen.findByRole('dialog', { name: 'Archive catalogue' });
    expect(dialog).toHaveTextContent(
      'Archive this catalogue? Product records and historical references are preserved.',
    );
    await user.click(within(dialog).getByRole('button', { name: 'Archive catalogue' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(calls(sent)).toContain('POST /api/v1/catalogues/k1/archive');
    expect(useAppStore.getState().toast?.title).toBe('Catalogue archived');

    await user.click(await screen.findByRole('button', { name: 'Restore' }));
    dialog = await screen.findByRole('dialog', { name: 'Restore catalogue' });
    expect(dialog).toHaveTextContent('Restore this catalogue to active use?');
    await user.click(within(dialog).getByRole('button', { name: 'Restore catalogue' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(await screen.findByRole('button', { name: 'Archive' })).toBeVisible();
    expect(useAppStore.getState().toast?.title).toBe('Catalogue restored');
  });

  it('edits with the whole membership against the version shown; a stale save stays open', async () => {
    const { sent, refuseEdits } = service(['p1', 'p2']);
    refuseEdits(1);
    const { user } = renderWith(OWNER);
    await heading();
    await screen.findByRole('heading', { name: 'Products (2)' });
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    const form = await screen.findByRole('dialog', { name: 'Edit Living Room Essentials' });
    expect(within(form).getByLabelText(/^Name/)).toHaveValue('Living Room Essentials');
    expect(within(form).getByLabelText('Status')).toHaveValue('active');
    expect(await within(form).findByRole('checkbox', { name: 'Amani sofa' })).toBeChecked();
    expect(within(form).getByRole('checkbox', { name: 'Sisal lamp' })).not.toBeChecked();

    await user.click(within(form).getByRole('checkbox', { name: 'Amani sofa' }));
    await user.click(within(form).getByRole('checkbox', { name: 'Zulu cushion' }));
    await user.clear(within(form).getByLabelText(/^Name/));
    await user.type(within(form).getByLabelText(/^Name/), 'Living Room');
    await user.click(within(form).getByRole('button', { name: 'Save catalogue' }));
    expect(
      await within(form).findByText(
        'This record was modified by another user. Reload the page and try again.',
      ),
    ).toBeVisible();
    expect(useAppStore.getState().toast?.title).toBe('Catalogue not saved');

    await user.click(within(form).getByRole('button', { name: 'Save catalogue' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(bodyOf(sent.filter((request) => request.method === 'PATCH').at(-1))).toEqual({
      name: 'Living Room',
      description: 'Sofas, rugs and lamps',
      status: 'active',
      product_ids: ['p2', 'p4'],
      expected_version: 3,
    });
    await heading('Living Room');
    expect(rowNames()).toEqual(['Kikoi rug', 'Zulu cushion']);
    expect(useAppStore.getState().toast?.title).toBe('Catalogue updated');
  });

  it('shows not found for a catalogue the service does not have', async () => {
    service(
      [],
      {},
      {
        'GET /api/v1/catalogues/k404': () => json({ detail: 'Not Found' }, 404, 'Not Found'),
      },
    );
    const { user, router } = renderWith(VIEWER, '/app/catalogues/k404');
    expect(await screen.findByText('Catalogue not found')).toBeVisible();
    expect(
      screen.getByText('This catalogue does not exist or is unavailable to your organization.'),
    ).toBeVisible();
    await user.click(screen.getByRole('link', { name: 'Back to catalogues' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/catalogues'));
  });
});
