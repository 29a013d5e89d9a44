import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '@/app/store';
import { customerFromWire } from '@/features/customers/mappers';
import { fakeFetch, json } from '@/test/fetch-fake';
import { calls, routes } from '@/test/routes-fake';
import { preloadShellChunks, renderAt, signInAs } from '@/test/render-app';
import { customerWire } from '@/test/wire/customers';

beforeAll(preloadShellChunks, 30_000);

const searchWire = {
  query: '0799',
  customers: {
    items: [
      {
        id: 'c-far',
        display_name: 'Baraka Mwangi',
        primary_phone: '0799000111',
        primary_email: null,
        lifecycle_status: 'lead',
        route: 'https://example.com/elsewhere',
      },
    ],
    total: 1,
  },
};

async function openPalette(permissions: string[]) {
  signInAs(permissions);
  const { sent } = fakeFetch(
    routes({
      'GET /api/v1/search': (_request, query) =>
        json(query.get('q') === '0799' ? searchWire : { query: query.get('q') }),
      'GET /api/v1/dashboard/overview': () => json({ summary: {} }),
    }),
  );
  const router = renderAt('/app/customers-none');
  await waitFor(() => expect(screen.getByRole('main')).toBeInTheDocument());
  fireEvent.keyDown(document.body, { key: 'k', ctrlKey: true });
  const dialog = await screen.findByRole('dialog', { name: 'Search and commands' });
  return { router, sent, dialog, input: within(dialog).getByRole('combobox') };
}

const optionNames = (dialog: HTMLElement) =>
  within(dialog)
    .queryAllByRole('option')
    .map((option) => option.textContent);

describe('the command palette', () => {
  it('offers only the screens the user may open until records are held', async () => {
    const { dialog } = await openPalette(['customers.view', 'dashboard.view']);
    await waitFor(() => expect(optionNames(dialog)).toEqual(['Open Dashboard', 'Open Customers']));
  });

  it('lists held records first after the pause, customers first, and opens the chosen one', async () => {
    useAppStore.setState({
      visibleCustomers: [
        customerFromWire(
          customerWire('c-01', { display_name: 'Amina Otieno', primary_phone: '0712345678' }),
        ),
      ],
    });
    const { dialog, input, router } = await openPalette(['customers.view', 'orders.view']);
    await userEvent.type(input, '2345');
    const amina = await within(dialog).findByRole('option', { name: /Amina Otieno/ });
    expect(within(dialog).getByText('Customer')).toBeInTheDocument();
    await userEvent.keyboard('{Enter}');
    expect(router.state.location.pathname).toBe('/app/customers/c-01');
    expect(amina).not.toBeInTheDocument();
    expect(useAppStore.getState()).toMatchObject({ isSearchOpen: false, searchQuery: '' });
  });

  it('highlights the first entry left once the records shown before the answer are gone', async () => {
    // Several records leave at once, the highlighted one first.
    useAppStore.setState({
      visibleCustomers: ['Amina Otieno', 'Brian Kiprop', 'Cynthia Mutua'].map((name, i) =>
        customerFromWire(customerWire(`c-0${i}`, { display_name: name })),
      ),
    });
    const { dialog, input, router } = await openPalette(['customers.view', 'orders.view']);
    await within(dialog).findByRole('option', { name: /Amina Otieno/ });
    await userEvent.type(input, 'open orders');
    await within(dialog).findByText('No records match "open orders"');
    expect(within(dialog).getByRole('option', { name: 'Open Orders' })).toHaveAttribute(
      'aria-selected',
      'true',
    );
    await userEvent.keyboard('{Enter}');
    expect(router.state.location.pathname).toBe('/app/orders');
  });

  it('finds records the workspace does not hold through the service, opening them in the app', async () => {
    const { dialog, input, router, sent } = await openPalette(['customers.view']);
    await userEvent.type(input, '0799');
    const far = await within(dialog).findByRole('option', { name: /Baraka Mwangi/ });
    expect(within(dialog).getByText('Customers')).toBeInTheDocument();
    expect(calls(sent).filter((c) => c.includes('/search'))).toEqual([
      'GET /api/v1/search?q=0799&limit=5',
    ]);
    await userEvent.click(far);
    // The route is built from the id, whatever link the answer carried.
    expect(router.state.location.pathname).toBe('/app/customers/c-far');
  });

  it('closes when the address changes by other means than choosing an entry', async () => {
    const { router } = await openPalette(['customers.view']);
    await act(() => router.navigate('/app/dashboard'));
    await waitFor(() =>
      expect(screen.queryByRole('dialog', { name: 'Search and commands' })).toBeNull(),
    );
    expect(useAppStore.getState()).toMatchObject({ isSearchOpen: false, searchQuery: '' });
  });

  it('says when nothing matches and still offers the commands that do', async () => {
    const { dialog, input } = await openPalette(['customers.view', 'dashboard.view']);
    await userEvent.type(input, 'dash');
    expect(await within(dialog).findByText('No records match "dash"')).toBeInTheDocument();
    expect(optionNames(dialog)).toEqual(['Open Dashboard']);
  });
});
