import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/app/store';
import type { CustomerWire } from '@/features/customers/mappers';
import { wanjiru } from '@/test/auth-fixtures';
import { renderAt } from '@/test/render-app';
import { customerWire } from '@/test/wire/customers';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes } from '@/test/routes-fake';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/customers/customer-list-screen';
import '@/features/customers/customer-detail-screen';

const ALL = ['customers.view', 'customers.create', 'customers.edit', 'customers.archive'];

function signIn(permissions = ALL) {
  useAppStore.setState({ session: sessionFromMe({ ...wanjiru, permissions }) });
}

const customer = (id: string, name: string, extra: Partial<CustomerWire> = {}) =>
  customerWire(id, {
    display_name: name,
    primary_phone: `+2547${id.padStart(8, '0')}`,
    tag_ids: ['t-vip', 't-nbo', 't-new'],
    assigned_membership_id: 'm-kiprono',
    ...extra,
  });

function service(
  items: CustomerWire[] = [
    customer('1', 'Amina Wanjiku'),
    customer('2', 'Baraka Otieno', { is_archived: true }),
  ],
) {
  return fakeFetch(
    routes({
      'GET /api/v1/customers': (_, query) => {
        const rows = query.get('search') === 'nobody' || query.has('lifecycle_status') ? [] : items;
        return json({ items: rows, total: rows.length ? 37 : 0, page: 1, page_size: 8, pages: 5 });
      },
      'GET /api/v1/tags': () =>
        json([
          { id: 't-vip', name: 'VIP', color_token: '#b7790d' },
          { id: 't-nbo', name: 'Nairobi', color_token: '#2563eb' },
          { id: 't-new', name: 'New', color_token: '#168a50' },
        ]),
      'GET /api/v1/team': () =>
        json([
          {
            membership_id: 'm-kiprono',
            first_name: 'Kiprono',
            last_name: 'Kibet',
            display_name: 'Kiprono Kibet',
            email: 'kiprono@savannahome.co.ke',
            role_id: 'r-agent',
            status: 'active',
            joined_at: '2026-01-01T00:00:00Z',
          },
        ]),
      'POST /api/v1/customers/1/archive': () =>
        json(customer('1', 'Amina Wanjiku', { is_archived: true })),
      'POST /api/v1/customers': () =>
        json(customer('9', 'Zawadi Achieng', { lifecycle_status: 'lead' }), 201),
      'GET /api/v1/customers/9': () =>
        json(customer('9', 'Zawadi Achieng', { lifecycle_status: 'lead' })),
    }),
  );
}

const customerRequests = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.startsWith('GET /api/v1/customers?'));

describe('customer list', () => {
  it('loads what the address says and shows the page', async () => {
    signIn();
    const { sent } = service();
    renderAt('/app/customers?q=amina&page=2&sort=name&archived=true');

    const table = await screen.findByRole('table', { name: 'Customers' });
    expect(await within(table).findByText('Amina Wanjiku')).toBeVisible();
    expect(customerRequests(sent)).toContain(
      'GET /api/v1/customers?search=amina&include_archived=true&sort=display_name&page=3&page_size=8',
    );
    expect(screen.getByText('37 customers')).toBeVisible();
    expect(screen.getByLabelText('Search customers')).toHaveValue('amina');
    expect(screen.getByLabelText('Include archived')).toBeChecked();
    // Two known tags, then the count of the rest; the agent by name.
    const row = within(table).getByText('Amina Wanjiku').closest('tr') as HTMLElement;
    await within(row).findByText('VIP');
    expect(within(row).getByText('Nairobi')).toBeVisible();
    expect(within(row).getByText('+1')).toBeVisible();
    expect(await within(row).findByText('Kiprono Kibet')).toBeVisible();
  });

  it('search, filters and sort go through the address, back to page one', async () => {
    signIn();
    service();
    const router = renderAt('/app/customers?page=3');
    const user = userEvent.setup();
    await screen.findByText('Amina Wanjiku');

    await user.selectOptions(screen.getByLabelText('Status'), 'vip');
    await waitFor(() => expect(router.state.location.search).toBe('?status=vip'));
    expect(await screen.findByText('No matches')).toBeVisible();
    expect(
      screen.getByText('No customers match the active filters. Clear filters to see all.'),
    ).toBeVisible();

    await user.type(screen.getByLabelText('Search customers'), 'nobody');
    await waitFor(() => expect(router.state.location.search).toBe('?status=vip&q=nobody'));
    expect(await screen.findByText('No search results')).toBeVisible();

    await user.click(
      screen.getAllByRole('button', { name: 'Clear all filters' })[0] as HTMLElement,
    );
    await waitFor(() => expect(router.state.location.search).toBe(''));
    await screen.findByText('Amina Wanjiku');

    await user.click(screen.getByRole('button', { name: /^Customer/ }));
    await waitFor(() => expect(router.state.location.search).toBe('?sort=name'));
    await user.click(screen.getByRole('button', { name: /^Last interaction/ }));
    await waitFor(() => expect(router.state.location.search).toBe('?sort=-lastInteraction'));
    await user.click(screen.getByRole('button', { name: /^Last interaction/ }));
    await waitFor(() => expect(router.state.location.search).toBe('?sort=lastInteraction'));

    // Back restores the previous view, search text included.
    await act(() => router.navigate(-4));
    await waitFor(() => expect(router.state.location.search).toBe('?status=vip&q=nobody'));
    expect(screen.getByLabelText('Search customers')).toHaveValue('nobody');
  });

  it('a viewer sees no create, edit or archive', async () => {
    signIn(['customers.view']);
    service();
    renderAt('/app/customers');
    const user = userEvent.setup();
    await screen.findByText('Amina Wanjiku');
    expect(screen.queryByRole('button', { name: 'Create customer' })).toBeNull();
    expect(screen.queryByRole('checkbox', { name: 'Select all rows' })).toBeNull();

    await user.click(screen.getAllByRole('button', { name: 'Row actions' })[0] as HTMLElement);
    const menu = await screen.findByRole('menu');
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((item) => item.textContent),
    ).toEqual(['Open profile']);
  });

  it('archives after confirmation, with only the right action enabled per row', async () => {
    signIn();
    const { sent } = service();
    renderAt('/app/customers');
    const user = userEvent.setup();
    await screen.findByText('Amina Wanjiku');

    const [amina, baraka] = screen.getAllByRole('button', { name: 'Row actions' });
    await user.click(baraka as HTMLElement);
    expect(await screen.findByRole('menuitem', { name: 'Archive' })).toHaveAttribute(
      'data-disabled',
    );
    await user.keyboard('{Escape}');

    await user.click(amina as HTMLElement);
    expect(await screen.findByRole('menuitem', { name: 'Restore' })).toHaveAttribute(
      'data-disabled',
    );
    await user.click(screen.getByRole('menuitem', { name: 'Archive' }));
    const dialog = await screen.findByRole('dialog', { name: 'Archive Amina Wanjiku?' });
    expect(dialog).toHaveTextContent(
      'Archived customers will not appear in active lists. You can restore them at any time.',
    );
    await user.click(within(dialog).getByRole('button', { name: 'Archive' }));

    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(calls(sent)).toContain('POST /api/v1/customers/1/archive');
    expect(useAppStore.getState().toast?.title).toBe('Customer archived');
  });

  it('creates a customer from the form and opens it', async () => {
    signIn();
    const { sent } = service();
    const router = renderAt('/app/customers');
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Create customer' }));

    const form = await screen.findByRole('dialog', { name: 'Create customer' });
    expect(within(form).getByText('New customer profile')).toBeVisible();
    expect(within(form).getByLabelText(/^Phone/)).toHaveValue('+254 ');
    await user.click(within(form).getByRole('button', { name: 'Save customer' }));
    expect(await within(form).findByText('First name is required.')).toBeVisible();

    await user.type(within(form).getByLabelText(/^First name/), 'Zawadi');
    await user.type(within(form).getByLabelText(/^Last name/), 'Achieng');
    await user.type(within(form).getByLabelText(/^Phone/), '722 000 111');
    await user.click(within(form).getByRole('button', { name: 'Save customer' }));

    await waitFor(() => expect(router.state.location.pathname).toBe('/app/customers/9'));
    const create = sent.find((request) => request.method === 'POST');
    expect(bodyOf(create)).toEqual({
      display_name: 'Zawadi Achieng',
      primary_phone: '+254 722 000 111',
      primary_email: '',
      source: 'manual',
      // The starting "City" row goes along even without a value: only blank rows are dropped.
      custom_fields: [{ label: 'City', value: '' }],
    });
    expect(await screen.findByRole('heading', { name: 'Zawadi Achieng' })).toBeVisible();
  });
});
