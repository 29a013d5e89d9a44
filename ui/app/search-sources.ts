// What the command palette searches: the store's collections, in the order their records are
// listed. Only `ui/app` knows every feature, so the list lives here; each source reuses its
// records while its collections are unchanged.
import { useAppStore, type AppStore } from '@/app/store';
import type { SearchRecord } from '@/core/ui-slice';
import type { Customer } from '@/features/customers/types';
import { searchIndex, searchSource, type SearchSource } from '@/shell/palette/search';

const kes = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 2 });
const AUDIT_EVENTS_SEARCHED = 30;

/** The list page and the records read one by one, each once, the page first. */
function held<T extends { id: string }>(page: readonly T[], read: readonly T[]): T[] {
  if (read.length === 0) return [...page];
  const seen = new Set(page.map((each) => each.id));
  return [...page, ...read.filter((each) => !seen.has(each.id))];
}

function customersById(state: AppStore): Map<string, Customer> {
  const map = new Map<string, Customer>();
  for (const customer of held(state.visibleCustomers, state.customers))
    map.set(customer.id, customer);
  if (state.customerDetail) map.set(state.customerDetail.id, state.customerDetail);
  return map;
}

const fullName = (customer: Customer) => `${customer.firstName} ${customer.lastName}`.trim();

function record(
  id: string,
  type: string,
  label: string,
  supportingText: string,
  route: string,
  keywords: (string | undefined)[],
): SearchRecord {
  return {
    id: `${type}:${id}`,
    type,
    label,
    supportingText,
    route,
    keywords: keywords.map((k) => k ?? ''),
  };
}

const customerInputs = (state: AppStore) => [
  state.visibleCustomers,
  state.customers,
  state.customerDetail,
];

export const paletteSources: readonly SearchSource<AppStore>[] = [
  searchSource<AppStore>({
    name: 'customers',
    inputs: customerInputs,
    records: (state) =>
      [...customersById(state).values()].map((c) =>
        record(
          c.id,
          'Customer',
          fullName(c),
          `${c.phone} - ${c.status}`,
          `/app/customers/${c.id}`,
          [c.firstName, c.lastName, c.phone, c.email, c.status],
        ),
      ),
  }),
  searchSource<AppStore>({
    name: 'conversations',
    inputs: (state) => [state.conversations, state.visibleConversations, ...customerInputs(state)],
    records: (state) => {
      const customers = customersById(state);
      return held(state.visibleConversations, state.conversations).map((c) => {
        const customer = customers.get(c.customerId);
        const label = customer ? `${fullName(customer)} conversation` : 'Conversation';
        return record(
          c.id,
          'Conversation',
          label,
          `${c.status} - ${c.lastMessagePreview}`,
          `/app/inbox/${c.id}`,
          [label, c.status, c.lastMessagePreview, customer?.phone],
        );
      });
    },
  }),
  searchSource<AppStore>({
    name: 'orders',
    inputs: (state) => [state.visibleOrders, state.orders, ...customerInputs(state)],
    records: (state) => {
      const customers = customersById(state);
      return held(state.visibleOrders, state.orders).map((o) => {
        const customer = customers.get(o.customerId);
        const name = customer ? fullName(customer) : o.customerName || 'Unknown customer';
        return record(
          o.id,
          'Order',
          `Order ${o.orderNumber}`,
          `${o.status} - KES ${kes.format(o.totalMinor / 100)} - ${name}`,
          `/app/orders/${o.id}`,
          [
            o.orderNumber,
            o.status,
            o.paymentStatus,
            o.fulfillmentStatus,
            customer?.firstName,
            customer?.lastName,
          ],
        );
      });
    },
  }),
  searchSource<AppStore>({
    name: 'products',
    inputs: (state) => [state.visibleProducts, state.products],
    records: (state) =>
      held(state.visibleProducts, state.products).map((p) =>
        record(
          p.id,
          'Product',
          p.name,
          `${p.sku} - ${p.availability} - KES ${Number.isFinite(p.price) ? kes.format(p.price) : '—'}`,
          `/app/products/${p.id}`,
          [p.name, p.sku, p.category, p.availability],
        ),
      ),
  }),
  searchSource<AppStore>({
    name: 'catalogues',
    inputs: (state) => [state.visibleCatalogues, state.catalogues],
    records: (state) =>
      held(state.visibleCatalogues, state.catalogues).map((c) =>
        record(
          c.id,
          'Catalogue',
          c.name,
          `${c.status} - ${c.productIds.length} products`,
          `/app/catalogues/${c.id}`,
          [c.name, c.status, c.description],
        ),
      ),
  }),
  // Broadcasts take their place here, between catalogues and tickets, once their slice lands.
  searchSource<AppStore>({
    name: 'tickets',
    inputs: (state) => [state.visibleTickets, state.tickets],
    records: (state) =>
      held(state.visibleTickets, state.tickets).map((t) =>
        record(
          t.id,
          'Ticket',
          `${t.ticketNumber}: ${t.title}`,
          `${t.status} - ${t.priority}`,
          `/app/tickets/${t.id}`,
          [t.ticketNumber, t.title, t.status, t.priority, t.category],
        ),
      ),
  }),
  searchSource<AppStore>({
    name: 'templates',
    inputs: (state) => [state.templates],
    records: (state) =>
      state.templates.map((t) =>
        record(t.id, 'Template', t.name, `${t.category} - ${t.status}`, '/app/templates', [
          t.name,
          t.category,
          t.status,
          t.body.slice(0, 80),
        ]),
      ),
  }),
  searchSource<AppStore>({
    name: 'segments',
    inputs: (state) => [state.segments],
    records: (state) =>
      state.segments.map((s) =>
        record(s.id, 'Segment', s.name, s.description, '/app/segments', [s.name, s.description]),
      ),
  }),
  searchSource<AppStore>({
    name: 'members',
    inputs: (state) => [state.members],
    records: (state) =>
      state.members
        .filter((m) => m.status !== 'deactivated' && !m.deactivatedAt)
        .map((m) =>
          record(
            m.id,
            'TeamMember',
            m.displayName,
            `${m.jobTitle} · ${m.department} · ${m.status}`,
            `/app/team/${m.id}`,
            [m.displayName, m.email, m.department, m.jobTitle, m.status],
          ),
        ),
  }),
  searchSource<AppStore>({
    name: 'roles',
    inputs: (state) => [state.roles],
    records: (state) =>
      state.roles.map((r) =>
        record(r.id, 'Role', r.name, `${r.type} · ${r.memberCount} members`, `/app/roles/${r.id}`, [
          r.name,
          r.type,
          r.description,
        ]),
      ),
  }),
  searchSource<AppStore>({
    name: 'auditEvents',
    inputs: (state) => [state.auditEvents],
    records: (state) =>
      state.auditEvents
        .slice(0, AUDIT_EVENTS_SEARCHED)
        .map((e) =>
          record(
            e.id,
            'AuditEvent',
            e.summary,
            `${e.actorDisplayName} · ${e.action}`,
            `/app/audit/${e.id}`,
            [e.actorDisplayName, e.action, e.entityLabel, e.summary],
          ),
        ),
  }),
];

const heldIndex = searchIndex(paletteSources);

/** Every held record, in the sources' order, as the store holds them now. */
export const heldSearchIndex = (): readonly SearchRecord[] => heldIndex(useAppStore.getState());
