// The service's own search, for records the workspace does not hold: customers, orders,
// tickets and products, each group present only when the caller may see it.
import { apiClient } from '@/core/api-client';
import type { SearchRecord } from '@/core/ui-slice';
import type { RemoteGroup } from '@/shell/palette/search';

export const SERVICE_SEARCH_MIN_LENGTH = 2;
const PER_GROUP = 5;

type Loose = Record<string, unknown>;

interface GroupWire {
  items?: unknown;
}

export interface SearchWire {
  customers?: GroupWire;
  orders?: GroupWire;
  tickets?: GroupWire;
  products?: GroupWire;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const kes = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 2 });
const money = (value: unknown): string => {
  const amount = Number(text(value));
  return text(value) !== '' && Number.isFinite(amount) ? kes.format(amount) : '—';
};

function items(group: GroupWire | undefined): Loose[] {
  const list = group?.items;
  return Array.isArray(list)
    ? list.filter((item): item is Loose => typeof item === 'object' && item !== null)
    : [];
}

// Routes are built here from the id, never taken from the answer: a link only ever opens a
// screen of this workspace.
const at = (base: string, id: string) => `/app/${base}/${encodeURIComponent(id)}`;

function record(type: string, id: string, label: string, supportingText: string, route: string) {
  return { id: `${type}:${id}`, type, label, supportingText, route, keywords: [] };
}

/** An item without an id could open nothing. */
const hasId = (r: SearchRecord) => r.id !== `${r.type}:`;

export function serviceSearchGroups(wire: SearchWire): RemoteGroup[] {
  const groups: RemoteGroup[] = [
    {
      heading: 'Customers',
      records: items(wire.customers).map((c) =>
        record(
          'Customer',
          text(c.id),
          text(c.display_name),
          `${text(c.primary_phone)} - ${text(c.lifecycle_status)}`,
          at('customers', text(c.id)),
        ),
      ),
    },
    {
      heading: 'Orders',
      records: items(wire.orders).map((o) =>
        record(
          'Order',
          text(o.id),
          `Order ${text(o.order_number)}`,
          `${text(o.status)} - KES ${money(o.grand_total)} - ${text(o.customer_name) || 'Unknown customer'}`,
          at('orders', text(o.id)),
        ),
      ),
    },
    {
      heading: 'Tickets',
      records: items(wire.tickets).map((t) =>
        record(
          'Ticket',
          text(t.id),
          `${text(t.ticket_number)}: ${text(t.title)}`,
          `${text(t.status)} - ${text(t.priority)}`,
          at('tickets', text(t.id)),
        ),
      ),
    },
    {
      heading: 'Products',
      records: items(wire.products).map((p) =>
        record(
          'Product',
          text(p.id),
          text(p.name),
          `${text(p.sku)} - ${text(p.availability)} - KES ${money(p.price)}`,
          at('products', text(p.id)),
        ),
      ),
    },
  ];
  return groups
    .map((group) => ({ ...group, records: group.records.filter(hasId) }))
    .filter((group) => group.records.length > 0);
}

/** The caller drops an answer that comes after its query changed; the request itself runs on. */
export async function searchService(query: string): Promise<RemoteGroup[]> {
  const q = query.trim();
  if (q.length < SERVICE_SEARCH_MIN_LENGTH) return [];
  const params = new URLSearchParams({ q: q.slice(0, 100), limit: String(PER_GROUP) });
  const answer = await apiClient.get<SearchWire>(`/api/v1/search?${params.toString()}`);
  return serviceSearchGroups(answer);
}
