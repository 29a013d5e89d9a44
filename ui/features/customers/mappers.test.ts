import {
  customerChangesBody,
  customerCreateBody,
  customerFromWire,
  customerListQuery,
  customerValidationError,
  fullName,
  initials,
  listName,
  normalisePhone,
  tagFromWire,
  type CustomerWire,
} from '@/features/customers/mappers';
import { initialCustomerFilters } from '@/features/customers/slice';
import type { CustomerFormValues } from '@/features/customers/types';

const wire: CustomerWire = {
  id: 'cus-1',
  display_name: 'Amina Wanjiku',
  primary_phone: '+254712345678',
  primary_email: 'amina@example.co.ke',
  assigned_membership_id: 'mem-kiprono',
  lifecycle_status: 'vip',
  is_archived: false,
  tag_ids: ['tag-vip'],
  created_at: '2026-01-05T08:00:00Z',
  updated_at: '2026-02-01T09:00:00Z',
  last_activity_at: '2026-02-03T10:00:00Z',
  total_spent: '125000.10',
  order_count: 4,
  notes: [
    {
      id: 'n1',
      author_user_id: null,
      body: 'Prefers delivery',
      created_at: '2026-02-01T09:00:00Z',
    },
  ],
  activities: [{ id: 'a1', summary: 'Tagged VIP', created_at: '2026-02-02T09:00:00Z' }],
};

const form = (values: Partial<CustomerFormValues> = {}): CustomerFormValues => ({
  firstName: 'Amina',
  lastName: '',
  phone: '+254 712 345 678',
  email: '',
  status: 'lead',
  assignedAgentId: '',
  tagIds: [],
  note: '',
  customFields: [],
  ...values,
});

describe('customer from the wire', () => {
  it('maps every field, with notes and activities', () => {
    expect(customerFromWire(wire)).toEqual({
      id: 'cus-1',
      firstName: 'Amina Wanjiku',
      lastName: '',
      phone: '+254712345678',
      email: 'amina@example.co.ke',
      assignedAgentId: 'mem-kiprono',
      status: 'vip',
      tagIds: ['tag-vip'],
      createdAt: '2026-01-05T08:00:00Z',
      lastInteractionAt: '2026-02-03T10:00:00Z',
      totalSpentMinor: 12500010,
      orderCount: 4,
      conversationIds: [],
      openTicketCount: 0,
      customFields: [],
      notes: [
        { id: 'n1', authorId: '', body: 'Prefers delivery', createdAt: '2026-02-01T09:00:00Z' },
      ],
      activities: [
        {
          id: 'a1',
          customerId: 'cus-1',
          type: 'customer-updated',
          title: 'Tagged VIP',
          body: 'Tagged VIP',
          createdAt: '2026-02-02T09:00:00Z',
        },
      ],
      recentOrders: [],
    });
  });

  it('turns nulls into absent or empty values and falls back to the update time', () => {
    const customer = customerFromWire({
      ...wire,
      primary_phone: null,
      primary_email: null,
      assigned_membership_id: null,
      last_activity_at: null,
      notes: undefined,
      activities: undefined,
      total_spent: null,
      order_count: undefined,
    });
    expect(customer.phone).toBe('');
    expect(customer).not.toHaveProperty('email');
    expect(customer).not.toHaveProperty('assignedAgentId');
    expect(customer.lastInteractionAt).toBe('2026-02-01T09:00:00Z');
    expect(customer.notes).toEqual([]);
    expect(customer.activities).toEqual([]);
    expect([customer.totalSpentMinor, customer.orderCount]).toEqual([0, 0]);
  });

  it.each([
    [true, 'active', 'archived'],
    [false, 'inactive', 'inactive'],
    [null, 'lead', 'lead'],
  ])('is_archived %s with lifecycle %s reads as %s', (isArchived, lifecycle, status) => {
    expect(
      customerFromWire({ ...wire, is_archived: isArchived, lifecycle_status: lifecycle }).status,
    ).toBe(status);
  });

  it('keeps custom fields in order, each with an id by its position', () => {
    const customer = customerFromWire({
      ...wire,
      custom_fields: [
        { label: 'City', value: 'Kisumu' },
        { label: 'Size', value: 'L' },
      ],
    });
    expect(customer.customFields).toEqual([
      { id: 'field-cus-1-0', label: 'City', value: 'Kisumu' },
      { id: 'field-cus-1-1', label: 'Size', value: 'L' },
    ]);
  });

  it('maps a tag', () => {
    expect(tagFromWire({ id: 't', name: 'Wholesale', color_token: '#0f766e' })).toEqual({
      id: 't',
      label: 'Wholesale',
      color: '#0f766e',
    });
  });
});

describe('list query', () => {
  const query = (changes: Partial<ReturnType<typeof initialCustomerFilters>>, page = 1) =>
    customerListQuery({ ...initialCustomerFilters(), ...changes }, page, 8).toString();

  it.each([
    [{}, 'page=1&page_size=8'],
    [{ search: ' amina ' }, 'search=+amina+&page=1&page_size=8'],
    [{ status: 'vip' }, 'lifecycle_status=vip&page=1&page_size=8'],
    [{ includeArchived: true }, 'include_archived=true&page=1&page_size=8'],
    [
      { tagId: 'tag-1', assignedAgentId: 'mem-2' },
      'tag_id=tag-1&assigned_membership_id=mem-2&page=1&page_size=8',
    ],
    [{ sort: 'name-asc' }, 'sort=display_name&page=1&page_size=8'],
    [{ sort: 'not-a-sort' }, 'page=1&page_size=8'],
  ])('%j → %s', (changes, expected) => {
    expect(query(changes)).toBe(expected);
  });
});

describe('bodies sent to the service', () => {
  it.each([
    [{ firstName: 'Amina', lastName: '' }, 'Amina'],
    [{ firstName: '', lastName: 'Wanjiku' }, 'Wanjiku'],
    [{ firstName: ' Amina ', lastName: ' Wanjiku ' }, 'Amina Wanjiku'],
  ])('create names %j as %s, phone and e-mail as typed', (names, displayName) => {
    expect(customerCreateBody(form(names))).toEqual({
      display_name: displayName,
      primary_phone: '+254 712 345 678',
      primary_email: '',
      source: 'manual',
    });
  });

  it('create carries what else the form filled in', () => {
    expect(
      customerCreateBody(
        form({ status: 'inactive', assignedAgentId: 'm1', tagIds: ['t1'], note: '  Hi  ' }),
      ),
    ).toMatchObject({
      lifecycle_status: 'inactive',
      assigned_membership_id: 'm1',
      tag_ids: ['t1'],
      note: 'Hi',
    });
    const fields = [
      { label: ' City ', value: ' Kisumu ' },
      { label: ' ', value: '' },
    ];
    expect(customerCreateBody(form({ customFields: fields })).custom_fields).toEqual([
      { label: 'City', value: 'Kisumu' },
    ]);
    expect(customerChangesBody(form({ customFields: fields })).custom_fields).toEqual([
      { label: 'City', value: 'Kisumu' },
    ]);
    expect(customerCreateBody(form({ status: 'archived', note: '   ' }))).toEqual({
      display_name: 'Amina',
      primary_phone: '+254 712 345 678',
      primary_email: '',
      source: 'manual',
    });
  });

  it('an edit sends the lifecycle unless archived, and clears what is absent', () => {
    expect(
      customerChangesBody(
        form({
          firstName: ' Amina ',
          lastName: 'Wanjiku ',
          phone: '+254 712 345 678',
          email: '  ',
          status: 'vip',
          assignedAgentId: '',
          tagIds: ['tag-vip'],
        }),
      ),
    ).toEqual({
      display_name: 'Amina Wanjiku',
      primary_phone: '+254712345678',
      primary_email: null,
      lifecycle_status: 'vip',
      assigned_membership_id: null,
      tag_ids: ['tag-vip'],
      custom_fields: [],
    });
    expect(customerChangesBody(form({ status: 'archived' }))).not.toHaveProperty(
      'lifecycle_status',
    );
  });
});

describe('display values', () => {
  it.each([
    [
      { firstName: 'Amina', lastName: 'Wanjiku', phone: '+254700' },
      'Amina Wanjiku',
      'Amina Wanjiku',
      'AW',
    ],
    [
      { firstName: 'Amina Wanjiku', lastName: '', phone: '+254700' },
      'Amina Wanjiku ',
      'Amina Wanjiku',
      'A',
    ],
    [{ firstName: '', lastName: '', phone: '+254700' }, ' ', '+254700', ''],
    [{ firstName: 'njeri', lastName: 'mwangi', phone: '' }, 'njeri mwangi', 'njeri mwangi', 'NM'],
  ])('%j', (customer, full, list, letters) => {
    expect(fullName(customer)).toBe(full);
    expect(listName(customer)).toBe(list);
    expect(initials(customer)).toBe(letters);
  });

  it.each([
    ['0712 345 678', '0712345678'],
    ['254 712 345 678', '+254712345678'],
    [' +254-712-345-678 ', '+254712345678'],
    ['(0712) 345.678 ext', '0712345678'],
    ['', ''],
  ])('normalises %j to %j', (typed, normalised) => {
    expect(normalisePhone(typed)).toBe(normalised);
  });
});

describe('validation', () => {
  const others = [{ phone: '+254 711 000 111' }];
  it.each([
    [{ firstName: '   ' }, 'First name is required.'],
    [{ phone: ' - ' }, 'Phone number is required.'],
    [{ phone: '+254 ' }, 'Phone number is required.'],
    [{ phone: '254711000111' }, 'A customer with this phone number already exists.'],
    [{ phone: '+254711 000111' }, 'A customer with this phone number already exists.'],
    [{ email: 'amina@example' }, 'Enter a valid email address.'],
    [{ email: 'amina wanjiku@example.com' }, 'Enter a valid email address.'],
    [{ email: 'a@b@c.ke' }, 'Enter a valid email address.'],
    [{ firstName: '', phone: '', email: 'bad' }, 'First name is required.'],
    [{ email: ' amina@example.co.ke ' }, null],
    [{}, null],
  ])('%j → %s', (values, message) => {
    expect(customerValidationError(form(values), others)).toBe(message);
  });
});
