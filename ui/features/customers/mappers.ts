// Pure functions between the service's customer JSON and the workspace's records, the list
// query, the display values every screen shows for a customer, and the form's validation.
import { parseMinor } from '@/core/money';
import {
  CUSTOMER_STATUSES,
  type Customer,
  type CustomerFilters,
  type CustomerFormValues,
  type CustomerPage,
  type CustomerStatus,
  type Tag,
} from '@/features/customers/types';

// ---- Wire shapes -------------------------------------------------------------------------

export interface CustomerNoteWire {
  id: string;
  author_user_id?: string | null;
  body: string;
  created_at: string;
}

export interface CustomerActivityWire {
  id: string;
  summary: string;
  created_at: string;
}

export interface CustomFieldWire {
  label: string;
  value: string;
}

export interface CustomerWire {
  id: string;
  display_name: string;
  primary_phone?: string | null;
  primary_email?: string | null;
  assigned_membership_id?: string | null;
  lifecycle_status?: string | null;
  is_archived?: boolean | null;
  tag_ids?: string[] | null;
  custom_fields?: CustomFieldWire[] | null;
  created_at: string;
  updated_at?: string | null;
  last_activity_at?: string | null;
  notes?: CustomerNoteWire[] | null;
  activities?: CustomerActivityWire[] | null;
  /** Decimal text. */
  total_spent?: string | null;
  order_count?: number | null;
}

export interface CustomerPageWire {
  items: CustomerWire[];
  total: number;
  page?: number;
  page_size?: number;
  pages?: number;
}

export interface TagWire {
  id: string;
  name: string;
  color_token: string;
}

/** The fields of a customer the service takes on `PATCH /customers/{id}`. */
export interface CustomerChangesWire {
  display_name?: string;
  primary_phone?: string;
  primary_email?: string | null;
  lifecycle_status?: string;
  assigned_membership_id?: string | null;
  tag_ids?: string[];
  custom_fields?: CustomFieldWire[];
}

export interface CustomerCreateWire {
  display_name: string;
  primary_phone: string;
  primary_email: string;
  source: 'manual';
  lifecycle_status?: string;
  assigned_membership_id?: string;
  tag_ids?: string[];
  custom_fields?: CustomFieldWire[];
  /** The opening note. */
  note?: string;
}

// ---- From the wire -----------------------------------------------------------------------

function customerStatus(wire: CustomerWire): CustomerStatus {
  if (wire.is_archived) return 'archived';
  const status = wire.lifecycle_status ?? '';
  // A lifecycle the workspace does not know reads as a lead rather than breaking the badge.
  return (CUSTOMER_STATUSES as readonly string[]).includes(status)
    ? (status as CustomerStatus)
    : 'lead';
}

export function customerFromWire(wire: CustomerWire): Customer {
  const customer: Customer = {
    id: wire.id,
    firstName: wire.display_name,
    lastName: '',
    phone: wire.primary_phone ?? '',
    status: customerStatus(wire),
    tagIds: wire.tag_ids ?? [],
    createdAt: wire.created_at,
    lastInteractionAt: wire.last_activity_at ?? wire.updated_at ?? wire.created_at,
    // Unreadable money counts as none rather than as a guess.
    totalSpentMinor: parseMinor(wire.total_spent) ?? 0,
    orderCount: wire.order_count ?? 0,
    conversationIds: [],
    openTicketCount: 0,
    // The service keeps the fields in order without ids; a field's id is its position.
    customFields: (wire.custom_fields ?? []).map((field, index) => ({
      id: `field-${wire.id}-${index}`,
      label: field.label,
      value: field.value,
    })),
    notes: (wire.notes ?? []).map((note) => ({
      id: note.id,
      authorId: note.author_user_id ?? '',
      body: note.body,
      createdAt: note.created_at,
    })),
    activities: (wire.activities ?? []).map((activity) => ({
      id: activity.id,
      customerId: wire.id,
      type: 'customer-updated',
      title: activity.summary,
      body: activity.summary,
      createdAt: activity.created_at,
    })),
    recentOrders: [],
  };
  if (wire.primary_email !== null && wire.primary_email !== undefined) {
    customer.email = wire.primary_email;
  }
  if (wire.assigned_membership_id !== null && wire.assigned_membership_id !== undefined) {
    customer.assignedAgentId = wire.assigned_membership_id;
  }
  return customer;
}

export function customerPageFromWire(wire: CustomerPageWire, requested: number): CustomerPage {
  const pageSize = wire.page_size ?? requested;
  return {
    items: wire.items.map(customerFromWire),
    total: wire.total,
    page: wire.page ?? 1,
    pageSize,
    pages: wire.pages ?? Math.max(1, Math.ceil(wire.total / Math.max(1, pageSize))),
  };
}

export function tagFromWire(wire: TagWire): Tag {
  return { id: wire.id, label: wire.name, color: wire.color_token };
}

// ---- To the wire -------------------------------------------------------------------------

/** Sort orders of the list, by the names the store and the address use. */
export const CUSTOMER_SORTS = {
  'last-interaction': '-last_activity_at',
  'last-interaction-asc': 'last_activity_at',
  'name-asc': 'display_name',
  'name-desc': '-display_name',
} as const;

export type CustomerSort = keyof typeof CUSTOMER_SORTS;

export function isCustomerSort(value: string): value is CustomerSort {
  return Object.hasOwn(CUSTOMER_SORTS, value);
}

/**
 * The query of `GET /customers`: the search as typed, the filters that restrict anything,
 * then always the page. The default order is the service's own and is not spelled out.
 */
export function customerListQuery(filters: CustomerFilters, page: number, pageSize: number) {
  const query = new URLSearchParams();
  if (filters.search !== '') query.set('search', filters.search);
  if (filters.status !== 'all') query.set('lifecycle_status', filters.status);
  if (filters.tagId !== 'all') query.set('tag_id', filters.tagId);
  if (filters.assignedAgentId !== 'all') {
    query.set('assigned_membership_id', filters.assignedAgentId);
  }
  if (filters.includeArchived) query.set('include_archived', 'true');
  if (filters.sort !== 'last-interaction' && isCustomerSort(filters.sort)) {
    query.set('sort', CUSTOMER_SORTS[filters.sort]);
  }
  query.set('page', String(page));
  query.set('page_size', String(pageSize));
  return query;
}

/** The first and last name joined by a space, empty parts left out. */
export function joinedName(firstName: string, lastName: string): string {
  return [firstName, lastName].filter((part) => part !== '').join(' ');
}

/**
 * The create request: name, phone and e-mail as typed, and what else the form filled in, so
 * the customer is created whole in one step. An archived status is not a lifecycle: the new
 * customer is archived by its own call afterwards.
 */
export function customerCreateBody(values: CustomerFormValues): CustomerCreateWire {
  const firstName = values.firstName.trim();
  const body: CustomerCreateWire = {
    display_name: joinedName(firstName, values.lastName.trim()) || firstName,
    primary_phone: values.phone,
    primary_email: values.email,
    source: 'manual',
  };
  if (values.status !== 'lead' && values.status !== 'archived') {
    body.lifecycle_status = values.status;
  }
  if (values.assignedAgentId) body.assigned_membership_id = values.assignedAgentId;
  if (values.tagIds.length > 0) body.tag_ids = values.tagIds;
  const fields = customFieldsBody(values.customFields);
  if (fields.length > 0) body.custom_fields = fields;
  const note = values.note.trim();
  if (note) body.note = note;
  return body;
}

/** The fields as the service keeps them: trimmed, rows left blank dropped. */
export function customFieldsBody(
  fields: readonly { label: string; value: string }[],
): CustomFieldWire[] {
  return fields
    .map((field) => ({ label: field.label.trim(), value: field.value.trim() }))
    .filter((field) => field.label !== '' || field.value !== '');
}

/** What a saved edit sends: every field the form edits, as the service keeps them. */
export function customerChangesBody(values: CustomerFormValues): CustomerChangesWire {
  const email = values.email.trim();
  const changes: CustomerChangesWire = {
    display_name: joinedName(values.firstName.trim(), values.lastName.trim()),
    primary_phone: normalisePhone(values.phone),
    primary_email: email || null,
    assigned_membership_id: values.assignedAgentId || null,
    tag_ids: values.tagIds,
    custom_fields: customFieldsBody(values.customFields),
  };
  // Archiving has its own operation; the lifecycle keeps what the customer returns to.
  if (values.status !== 'archived') changes.lifecycle_status = values.status;
  return changes;
}

// ---- Display values ----------------------------------------------------------------------

export function fullName(customer: Pick<Customer, 'firstName' | 'lastName'>): string {
  return `${customer.firstName} ${customer.lastName}`;
}

/** The name in lists: the joined name, or the phone for a customer without one. */
export function listName(customer: Pick<Customer, 'firstName' | 'lastName' | 'phone'>): string {
  return joinedName(customer.firstName, customer.lastName) || customer.phone;
}

export function initials(customer: Pick<Customer, 'firstName' | 'lastName'>): string {
  return (customer.firstName.charAt(0) + customer.lastName.charAt(0)).toUpperCase();
}

/** "0712 345 678" → "0712345678"; "254 712 345 678" → "+254712345678". */
export function normalisePhone(phone: string): string {
  return phone
    .trim()
    .replace(/[^\d+]/g, '')
    .replace(/^254/, '+254');
}

// ---- Validation --------------------------------------------------------------------------

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/**
 * The first problem with the form's values, checked against the other customers held, or
 * null when they can be saved.
 */
export function customerValidationError(
  values: Pick<CustomerFormValues, 'firstName' | 'phone' | 'email'>,
  others: readonly Pick<Customer, 'phone'>[],
): string | null {
  if (values.firstName.trim() === '') return 'First name is required.';
  const phone = normalisePhone(values.phone);
  // The form starts at "+254 ": the country code alone is no number yet.
  if (phone === '' || phone === '+' || phone === '+254') return 'Phone number is required.';
  if (others.some((other) => normalisePhone(other.phone) === phone)) {
    return 'A customer with this phone number already exists.';
  }
  const email = values.email.trim();
  if (email !== '' && !EMAIL.test(email)) return 'Enter a valid email address.';
  return null;
}
