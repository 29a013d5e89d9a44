// Customer records as the service sends them, for tests: a whole valid record, changed by
// what the test is about.
import type { CustomerWire } from '@/features/customers/mappers';

export const customerWire = (id: string, extra: Partial<CustomerWire> = {}): CustomerWire => ({
  id,
  display_name: `Customer ${id}`,
  primary_phone: `+2547000000${id.slice(-2).padStart(2, '0')}`,
  primary_email: null,
  assigned_membership_id: null,
  lifecycle_status: 'active',
  is_archived: false,
  tag_ids: [],
  created_at: '2026-01-01T00:00:00Z',
  updated_at: '2026-01-02T00:00:00Z',
  last_activity_at: '2026-01-03T00:00:00Z',
  ...extra,
});
