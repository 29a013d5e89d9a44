import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/app/store';
import type { CustomerWire } from '@/features/customers/mappers';
import type { CustomerFormValues } from '@/features/customers/types';
import { wanjiru } from '@/test/auth-fixtures';
import { customerWire } from '@/test/wire/customers';
import { fakeFetch, json } from '@/test/fetch-fake';
import { fakeCacheHost } from '@/test/native-fake';
import { bodyOf, calls, routes, unreachable, type RouteAnswer } from '@/test/routes-fake';

afterEach(() => {
  delete window.__CORVEL__;
});

const store = () => useAppStore.getState();

const customer = customerWire;

const page =
  (...items: CustomerWire[]) =>
  () =>
    json({ items, total: 40 + items.length, page: 1, page_size: 8, pages: 6 });

const form = (values: Partial<CustomerFormValues> = {}): CustomerFormValues => ({
  firstName: 'Amina',
  lastName: 'Wanjiku',
  phone: '+254 712 345 678',
  email: '',
  status: 'lead',
  assignedAgentId: '',
  tagIds: [],
  note: '',
  customFields: [{ label: 'City', value: '' }],
  ...values,
});

/** A loaded first page of c01 and c02, with the requests so far forgotten. */
async function loaded(extra: Record<string, RouteAnswer> = {}) {
  const fake = fakeFetch(
    routes({
      'GET /api/v1/customers': page(customer('c01'), customer('c02')),
      ...extra,
    }),
  );
  await store().loadCustomers();
  fake.sent.length = 0;
  return fake;
}

describe('loading customers', () => {
  it('holds the page and its total', async () => {
    const { sent } = await loaded();
    expect(store()).toMatchObject({ customerTotal: 42, customerState: 'success' });
    expect(store().visibleCustomers.map((c) => c.id)).toEqual(['c01', 'c02']);
    expect(store().customers).toBe(store().visibleCustomers);
    expect(sent).toEqual([]);
  });

  it('filter setters go back to page 1; the page setter keeps the filters', async () => {
    const { sent } = await loaded();
    await store().setCustomerPage(3);
    await store().setCustomerStatusFilter('vip');
    await store().setCustomerPage(2);
    await store().setCustomerSearch('amina');
    await store().toggleArchivedCustomers();
    await store().setCustomerTagFilter('tag-1');
    await store().setCustomerAgentFilter('mem-1');

    expect(calls(sent)).toEqual([
      'GET /api/v1/customers?page=3&page_size=8',
      'GET /api/v1/customers?lifecycle_status=vip&page=1&page_size=8',
      'GET /api/v1/customers?lifecycle_status=vip&page=2&page_size=8',
      'GET /api/v1/customers?search=amina&lifecycle_status=vip&page=1&page_size=8',
      'GET /api/v1/customers?search=amina&lifecycle_status=vip&include_archived=true&page=1&page_size=8',
      'GET /api/v1/customers?search=amina&lifecycle_status=vip&tag_id=tag-1&include_archived=true&page=1&page_size=8',
      'GET /api/v1/customers?search=amina&lifecycle_status=vip&tag_id=tag-1&assigned_membership_id=mem-1&include_archived=true&page=1&page_size=8',
    ]);
  });

  it('takes the address in one go: one load, and the page only when given', async () => {
    const { sent } = await loaded();
    await store().applyCustomerFilters({
      search: 'otieno',
      status: 'lead',
      page: 4,
      sort: 'name-asc',
    });
    await store().applyCustomerFilters({ search: 'otieno', status: 'lead', page: 4 });
    expect(calls(sent)).toEqual([
      'GET /api/v1/customers?search=otieno&lifecycle_status=lead&sort=display_name&page=4&page_size=8',
      'GET /api/v1/customers?search=otieno&lifecycle_status=lead&sort=display_name&page=4&page_size=8',
    ]);
  });

  it('a failed load keeps the previous page and says so', async () => {
    let fail = false;
    fakeFetch(
      routes({
        'GET /api/v1/customers': () =>
          fail ? json({ detail: 'down' }, 503, 'Unavailable') : page(customer('c01'))(),
      }),
    );
    await store().loadCustomers();
    fail = true;
    await store().setCustomerSearch('x');
    expect(store()).toMatchObject({
      customerState: 'error',
      customerError: 'Failed to load customers.',
    });
    expect(store().customers.map((c) => c.id)).toEqual(['c01']);
  });

  it('without the service shows the stored page, marked; a live answer clears the mark', async () => {
    fakeCacheHost();
    let online = true;
    fakeFetch(
      routes({
        'GET /api/v1/customers': () => (online ? page(customer('c01'))() : unreachable()),
      }),
    );
    await store().loadCustomers();
    await new Promise((resolve) => setTimeout(resolve, 0)); // the cache write
    online = false;
    await store().setCustomerSearch('someone else');
    expect(store()).toMatchObject({
      customerState: 'success',
      customerTotal: 41,
      isShowingCachedData: true,
    });
    expect(store().customers.map((c) => c.id)).toEqual(['c01']);

    online = true;
    await store().loadCustomers();
    expect(store().staleEntities.has('customers')).toBe(false);
  });

  it('lets the latest of two overlapping loads decide', async () => {
    const answers: ((response: Response) => void)[] = [];
    fakeFetch(
      routes({
        'GET /api/v1/customers': () => new Promise<Response>((resolve) => answers.push(resolve)),
      }),
    );
    const first = store().setCustomerSearch('a');
    const second = store().setCustomerSearch('am');
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1]?.(json({ items: [customer('c02')], total: 1 }));
    await second;
    answers[0]?.(json({ items: [customer('c01')], total: 1 }));
    await first;
    expect(store().customers.map((c) => c.id)).toEqual(['c02']);
    expect(store().customerState).toBe('success');
  });
});

describe('creating a customer', () => {
  it('creates the customer whole in one request, then selects it and reloads', async () => {
    const created = customer('c09', {
      display_name: 'Amina Wanjiku',
      lifecycle_status: 'vip',
      tag_ids: ['tag-1'],
      assigned_membership_id: 'mem-1',
    });
    const { sent } = await loaded({ 'POST /api/v1/customers': () => json(created, 201) });

    const result = await store().createCustomer(
      form({
        status: 'vip',
        tagIds: ['tag-1'],
        assignedAgentId: 'mem-1',
        note: ' Met at the Nairobi expo ',
      }),
    );

    expect(calls(sent)).toEqual([
      'POST /api/v1/customers',
      'GET /api/v1/customers?page=1&page_size=8',
    ]);
    expect(bodyOf(sent[0])).toEqual({
      display_name: 'Amina Wanjiku',
      primary_phone: '+254 712 345 678',
      primary_email: '',
      source: 'manual',
      lifecycle_status: 'vip',
      assigned_membership_id: 'mem-1',
      tag_ids: ['tag-1'],
      custom_fields: [{ label: 'City', value: '' }],
      note: 'Met at the Nairobi expo',
    });
    expect(result.id).toBe('c09');
    expect(store().selectedCustomerId).toBe('c09');
    expect(store().customerDetail?.id).toBe('c09');
    expect(store().toast).toMatchObject({
      tone: 'success',
      title: 'Customer created',
      body: 'Amina Wanjiku is now searchable.',
    });
  });

  it('an archived status archives the new customer afterwards', async () => {
    const { sent } = await loaded({
      'POST /api/v1/customers': () => json(customer('c09', { lifecycle_status: 'lead' }), 201),
      'POST /api/v1/customers/c09/archive': () => json(customer('c09', { is_archived: true })),
    });
    const result = await store().createCustomer(form({ status: 'archived' }));
    expect(calls(sent).slice(0, 2)).toEqual([
      'POST /api/v1/customers',
      'POST /api/v1/customers/c09/archive',
    ]);
    expect(bodyOf(sent[0])).not.toHaveProperty('lifecycle_status');
    expect(result.status).toBe('archived');
  });

  it('a refused create reaches the caller with the service’s reason', async () => {
    await loaded({
      'POST /api/v1/customers': () =>
        json({ detail: 'A customer with this phone number already exists.' }, 409, 'Conflict'),
    });
    await expect(store().createCustomer(form())).rejects.toMatchObject({ status: 409 });
    expect(store().customers).toHaveLength(2);
    expect(store().toast).toBeNull();
  });
});

describe('updating a customer', () => {
  it.each([
    [{ firstName: ' ' }, 'First name is required.'],
    [{ phone: '+254 700 000 002' }, 'A customer with this phone number already exists.'],
    [{ email: 'amina@' }, 'Enter a valid email address.'],
  ])('refuses %j before any request', async (values, message) => {
    const { sent } = await loaded();
    await expect(store().updateCustomer('c01', form(values))).rejects.toThrow(message);
    expect(sent).toEqual([]);
    expect(store().toast).toMatchObject({
      tone: 'error',
      title: 'Customer not saved',
      body: message,
    });
  });

  it('refuses a customer that is not held', async () => {
    await loaded();
    await expect(store().updateCustomer('nobody', form())).rejects.toThrow('Customer not found.');
  });

  it("saves the edit, reloads, and shows the service's answer", async () => {
    useAppStore.setState({ session: sessionFromMe(wanjiru) });
    const saved = customer('c01', {
      display_name: 'Amina Wanjiku',
      lifecycle_status: 'vip',
      custom_fields: [{ label: 'City', value: 'Nakuru' }],
    });
    const { sent } = await loaded({ 'PATCH /api/v1/customers/c01': () => json(saved) });

    const updated = await store().updateCustomer(
      'c01',
      form({
        phone: '0712 345 678',
        email: ' amina@example.co.ke ',
        status: 'vip',
        assignedAgentId: 'mem-1',
        tagIds: ['tag-1'],
        customFields: [
          { label: 'City', value: 'Nakuru' },
          { label: 'Size', value: 'L' },
        ],
      }),
    );

    expect(bodyOf(sent[0])).toEqual({
      display_name: 'Amina Wanjiku',
      primary_phone: '0712345678',
      primary_email: 'amina@example.co.ke',
      lifecycle_status: 'vip',
      assigned_membership_id: 'mem-1',
      tag_ids: ['tag-1'],
      custom_fields: [
        { label: 'City', value: 'Nakuru' },
        { label: 'Size', value: 'L' },
      ],
    });
    expect(calls(sent)[1]).toBe('GET /api/v1/customers?page=1&page_size=8');
    // What the service kept, not what the form held: it dropped the second field here.
    expect(updated.customFields.map((f) => f.label)).toEqual(['City']);
    expect(store().toast).toMatchObject({ tone: 'success', title: 'Customer updated' });
    // The service records the change itself; the client makes no copy of its own.
    expect(store().auditEvents).toEqual([]);
  });

  it('archiving through the form uses the archive operation after the edit', async () => {
    const { sent } = await loaded({
      'PATCH /api/v1/customers/c01': () => json(customer('c01')),
      'POST /api/v1/customers/c01/archive': () => json(customer('c01', { is_archived: true })),
    });
    await store().updateCustomer('c01', form({ status: 'archived' }));
    expect(calls(sent).slice(0, 2)).toEqual([
      'PATCH /api/v1/customers/c01',
      'POST /api/v1/customers/c01/archive',
    ]);
    expect(bodyOf(sent[0])).not.toHaveProperty('lifecycle_status');
  });

  it('a refused save reaches the form with the service’s reason', async () => {
    await loaded({
      'PATCH /api/v1/customers/c01': () =>
        json({ detail: 'Phone number is not valid.' }, 422, 'Unprocessable'),
    });
    await expect(store().updateCustomer('c01', form())).rejects.toThrow(
      'Phone number is not valid.',
    );
    expect(store().toast).toMatchObject({ tone: 'error', title: 'Customer not saved' });
    expect(store().auditEvents).toEqual([]);
  });
});

describe('archive, restore, notes, tags and agent', () => {
  it.each([
    ['archiveCustomer', 'archive', 'Customer archived'],
    ['restoreCustomer', 'restore', 'Customer restored'],
  ] as const)('%s saves, reloads the page and a held audit trail', async (action, verb, toast) => {
    const { sent } = await loaded({
      [`POST /api/v1/customers/c01/${verb}`]: () =>
        json(customer('c01', { is_archived: verb === 'archive' })),
      'GET /api/v1/audit': () => json([]),
    });
    // The Audit log was opened before: it reads the service's trail again after the change.
    useAppStore.setState({ auditState: 'success' });
    await store()[action]('c01');
    await vi.waitFor(() =>
      expect(calls(sent)).toEqual([
        `POST /api/v1/customers/c01/${verb}`,
        'GET /api/v1/customers?page=1&page_size=8',
        'GET /api/v1/audit',
      ]),
    );
    expect(store().toast?.title).toBe(toast);
  });

  it('archive failures and unknown customers end quietly', async () => {
    const { sent } = await loaded({
      'POST /api/v1/customers/c01/archive': () => json({ detail: 'no' }, 403, 'Forbidden'),
    });
    await store().archiveCustomer('c01');
    await store().restoreCustomer('nobody');
    expect(calls(sent)).toEqual(['POST /api/v1/customers/c01/archive']);
    expect(store().toast).toBeNull();
    expect(store().auditEvents).toEqual([]);
  });

  it('adds a trimmed note and says whether it was kept', async () => {
    let refuse = false;
    const { sent } = await loaded({
      'POST /api/v1/customers/c01/notes': () =>
        refuse
          ? json({ detail: 'no' }, 500, 'Internal Server Error')
          : json(
              customer('c01', {
                notes: [{ id: 'n1', body: 'Call on Friday', created_at: '2026-02-01T00:00:00Z' }],
              }),
            ),
    });
    expect(await store().addCustomerNote('c01', '   ')).toBe(false);
    expect(sent).toEqual([]);

    expect(await store().addCustomerNote('c01', ' Call on Friday ')).toBe(true);
    expect(bodyOf(sent[0])).toEqual({ body: 'Call on Friday' });
    expect(store().toast?.title).toBe('Note added');

    refuse = true;
    expect(await store().addCustomerNote('c01', 'Another')).toBe(false);
  });

  it('saves tags; a refusal puts the held tags back', async () => {
    let refuse = false;
    const { sent } = await loaded({
      'PATCH /api/v1/customers/c01': () =>
        refuse
          ? json({ detail: 'no' }, 403, 'Forbidden')
          : json(customer('c01', { tag_ids: ['t1', 't2'] })),
    });
    await store().setCustomerTags('c01', ['t1', 't2']);
    expect(bodyOf(sent[0])).toEqual({ tag_ids: ['t1', 't2'] });
    expect(store().toast?.title).toBe('Tags updated');
    expect(store().customers[0]?.tagIds).toEqual([]); // the reload's copy

    refuse = true;
    await store().setCustomerTags('c01', ['t3']);
    expect(store().customers[0]?.tagIds).toEqual([]);
    expect(store().toast).toMatchObject({ tone: 'error', title: 'Tags not updated' });
  });

  it('unassigning sends null and moves the customer’s conversations along', async () => {
    const conversations: {
      id: string;
      customer_id: string;
      assigned_membership_id: string | null;
    }[] = [];
    const { sent } = await loaded({
      'PATCH /api/v1/customers/c01': () => json(customer('c01')),
      'GET /api/v1/conversations': () =>
        json({
          items: conversations.map((c) => ({
            ...c,
            status: 'open',
            unread_count: 0,
            created_at: '2026-01-01T00:00:00Z',
          })),
          total: conversations.length,
        }),
    });
    useAppStore.setState({
      conversations: [
        {
          id: 'v1',
          customerId: 'c01',
          status: 'open',
          assignment: { agentId: 'mem-1' },
          lastMessagePreview: '',
          lastMessageAt: '',
          unreadCount: 0,
          createdAt: '',
        },
      ],
    });

    await store().assignCustomerAgent('c01', null);

    expect(bodyOf(sent[0])).toEqual({ assigned_membership_id: null });
    expect(calls(sent).slice(1)).toEqual([
      'GET /api/v1/customers?page=1&page_size=8',
      'GET /api/v1/conversations?limit=40&offset=0',
    ]);
    expect(store().toast?.title).toBe('Agent assignment updated');
  });
});
