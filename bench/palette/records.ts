// The records a busy shop's workspace holds after a long day, in the shapes the service sends
// them and turned into store records by each feature's own mappers. Deterministic: the same
// count gives the same records, so the queries match the same number of records every run.
import { catalogueRowFromWire } from '@/features/catalogues/mappers';
import { customerFromWire } from '@/features/customers/mappers';
import { conversationFromWire } from '@/features/inbox/mappers';
import { orderRowFromWire } from '@/features/orders/mappers';
import { productFromWire } from '@/features/products/mappers';
import { segmentFromWire } from '@/features/segments/mappers';
import { templateFromWire } from '@/features/templates/mappers';
import { ticketListItemFromWire } from '@/features/tickets/mappers';
import type { AppStore } from '@/app/store';
import { catalogueRowWire } from '@/test/wire/catalogues';
import { customerWire } from '@/test/wire/customers';
import { conversationWire } from '@/test/wire/inbox';
import { orderRowWire } from '@/test/wire/orders';
import { productWire } from '@/test/wire/products';
import { segmentWire } from '@/test/wire/segments';
import { templateWire } from '@/test/wire/templates';
import { ticketRowWire } from '@/test/wire/tickets';

const FIRST = [
  'Amina',
  'Wanjiru',
  'Kamau',
  'Otieno',
  'Achieng',
  'Njeri',
  'Mwangi',
  'Chebet',
  'Kiprono',
  'Wambui',
  'Odhiambo',
  'Akinyi',
  'Mutua',
  'Nyambura',
  'Baraka',
  'Zawadi',
  'Faith',
  'Brian',
  'Mercy',
  'Kevin',
  'Grace',
  'Dennis',
  'Esther',
  'Collins',
  'Halima',
  'Juma',
  'Fatuma',
  'Omondi',
  'Wairimu',
  'Kipchoge',
  'Nafula',
  'Wekesa',
  'Moraa',
  'Nyokabi',
  'Cherono',
  'Ali',
  'Rehema',
];
const LAST = [
  'Otieno',
  'Wanjiku',
  'Kamau',
  'Mwangi',
  'Ochieng',
  'Kariuki',
  'Njoroge',
  'Mutai',
  'Kibet',
  'Wafula',
  'Onyango',
  'Korir',
  'Maina',
  'Odera',
  'Chege',
  'Barasa',
  'Kiptoo',
  'Nduta',
  'Achola',
  'Gitau',
  'Muthoni',
  'Rotich',
  'Okoth',
  'Simiyu',
  'Hassan',
  'Mohamed',
  'Langat',
  'Ndungu',
];
const PREVIEWS = [
  'Is the sofa still available in grey?',
  'Thank you, received the delivery today',
  'Can I pay with M-Pesa on delivery?',
  'When will my order arrive in Nakuru?',
  'Please send the price list for dining sets',
  'Do you deliver to Kisumu this week?',
  'The table leg came loose, what can you do?',
  'Sawa, I will come to the shop on Saturday',
  'How much is the queen size bed frame?',
  'Asante sana for the quick reply',
];
const PRODUCTS = [
  'Sofa',
  'Armchair',
  'Coffee table',
  'Dining table',
  'Dining chair',
  'Bed frame',
  'Mattress',
  'Wardrobe',
  'Bookshelf',
  'TV stand',
  'Ottoman',
  'Side table',
  'Bar stool',
  'Desk',
  'Rug',
  'Floor lamp',
  'Curtains',
  'Cushion',
  'Mirror',
  'Shoe rack',
];
const FINISHES = ['oak', 'walnut', 'mahogany', 'grey', 'cream', 'charcoal', 'teak', 'velvet'];
const CATEGORIES = ['living room', 'bedroom', 'dining', 'office', 'outdoor', 'decor'];
const TICKET_TITLES = [
  'Delivery delayed',
  'Damaged on arrival',
  'Refund request',
  'Wrong colour delivered',
  'Assembly help needed',
  'Payment not reflected',
  'Change delivery address',
  'Missing screws in the box',
];
const ORDER_STATUSES = ['draft', 'confirmed', 'processing', 'completed', 'cancelled'];
const PAYMENTS = ['unpaid', 'partially_paid', 'paid', 'refunded'];
const FULFILMENTS = ['unfulfilled', 'partially_fulfilled', 'fulfilled'];
const TICKET_STATUSES = ['open', 'in_progress', 'waiting_on_customer', 'resolved', 'closed'];
const PRIORITIES = ['low', 'normal', 'high', 'urgent'];

/** A small seeded generator (mulberry32), so the records are the same on every run. */
function random(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const pick = <T>(list: readonly T[]): T => list[Math.floor(next() * list.length)]!;
  const digits = (n: number) =>
    Array.from({ length: n }, () => String(Math.floor(next() * 10))).join('');
  return { next, pick, digits };
}

/** How the held records are spread over the sources: a shop that sells and supports a lot. */
export const SHARES = {
  customers: 0.36,
  conversations: 0.23,
  orders: 0.23,
  tickets: 0.09,
  products: 0.08,
} as const;
const SMALL = { catalogues: 40, templates: 60, segments: 30 } as const;
/** A list screen's page: the rest of each collection counts as read one by one. */
const PAGE = 100;

export type Held = Pick<
  AppStore,
  | 'visibleCustomers'
  | 'customers'
  | 'visibleConversations'
  | 'conversations'
  | 'visibleOrders'
  | 'orders'
  | 'visibleTickets'
  | 'tickets'
  | 'visibleProducts'
  | 'products'
  | 'visibleCatalogues'
  | 'catalogues'
  | 'templates'
  | 'segments'
>;

const at = (day: number) => new Date(Date.UTC(2026, 0, 1) + day * 86_400_000).toISOString();

/** `total` records over the sources (less what the workspace already holds of its own). */
export function heldRecords(total: number): Held {
  const r = random(20_000);
  const small = SMALL.catalogues + SMALL.templates + SMALL.segments;
  const big = Math.max(0, total - small);
  const count = {
    customers: Math.round(big * SHARES.customers),
    conversations: Math.round(big * SHARES.conversations),
    orders: Math.round(big * SHARES.orders),
    tickets: Math.round(big * SHARES.tickets),
    products: 0,
  };
  count.products = big - count.customers - count.conversations - count.orders - count.tickets;

  const people = Array.from({ length: count.customers }, (_, i) => {
    const first = r.pick(FIRST);
    const last = r.pick(LAST);
    // Numbers as people type them: most local, some international.
    const local = `07${r.digits(8)}`;
    const phone = r.next() < 0.65 ? local : `+254${local.slice(1)}`;
    return customerFromWire(
      customerWire(`cus-${i}`, {
        display_name: `${first} ${last}`,
        primary_phone: phone,
        primary_email: r.next() < 0.4 ? `${first}.${last}${i}@gmail.com`.toLowerCase() : null,
        lifecycle_status: r.pick(['lead', 'active', 'active', 'active', 'vip', 'inactive']),
        created_at: at(i % 300),
      }),
    );
  });
  const someone = () => people[Math.floor(r.next() * people.length)];

  const conversations = Array.from({ length: count.conversations }, (_, i) => {
    const customer = someone();
    return conversationFromWire({
      ...conversationWire(`con-${i}`, i % 7 === 0 ? 2 : 0),
      customer_id: customer?.id ?? `cus-gone-${i}`,
      status: r.pick(['open', 'open', 'pending', 'resolved', 'closed']),
      last_message_preview: r.pick(PREVIEWS),
    });
  });

  const orders = Array.from({ length: count.orders }, (_, i) => {
    const customer = someone();
    return orderRowFromWire(
      orderRowWire(`ord-${i}`, {
        order_number: `ORD-2026-${String(10_000 + i).padStart(6, '0')}`,
        customer_id: customer?.id ?? '',
        customer_name: customer ? `${customer.firstName} ${customer.lastName}` : '',
        status: r.pick(ORDER_STATUSES),
        payment_status: r.pick(PAYMENTS),
        fulfillment_status: r.pick(FULFILMENTS),
        grand_total: `${500 + Math.floor(r.next() * 250) * 100}.00`,
      }),
    );
  });

  const tickets = Array.from({ length: count.tickets }, (_, i) => {
    const customer = someone();
    return ticketListItemFromWire(
      ticketRowWire(`tkt-${i}`, {
        ticket_number: `TKT-${String(1_000 + i).padStart(6, '0')}`,
        title: `${r.pick(TICKET_TITLES)} – ${customer?.firstName ?? 'walk-in'}`,
        customer_id: customer?.id ?? null,
        status: r.pick(TICKET_STATUSES),
        priority: r.pick(PRIORITIES),
        category: r.pick(['delivery', 'billing', 'product', 'general']),
      }),
    );
  });

  const products = Array.from({ length: count.products }, (_, i) => {
    const name = `${r.pick(PRODUCTS)} ${r.pick(FINISHES)} ${i}`;
    return productFromWire(
      productWire(`prd-${i}`, {
        name,
        sku: `SKU-${String(i).padStart(5, '0')}`,
        category: r.pick(CATEGORIES),
        unit_price: `${2_000 + Math.floor(r.next() * 120) * 500}.00`,
        availability: r.pick(['active', 'active', 'active', 'out_of_stock', 'draft']),
      }),
    );
  });

  const catalogues = Array.from({ length: SMALL.catalogues }, (_, i) =>
    catalogueRowFromWire(
      catalogueRowWire(`cat-${i}`, {
        name: `${r.pick(CATEGORIES)} collection ${i}`,
        description: 'Seasonal selection for the WhatsApp catalogue',
      }),
    ),
  );
  const templates = Array.from({ length: SMALL.templates }, (_, i) =>
    templateFromWire(
      templateWire(`tpl-${i}`, {
        name: `order_update_${i}`,
        body: `Hello {{1}}, your order {{2}} is on its way. Reply STOP to opt out.`,
        category: r.pick(['marketing', 'utility']),
      }),
    ),
  );
  const segments = Array.from({ length: SMALL.segments }, (_, i) =>
    segmentFromWire(
      segmentWire(`seg-${i}`, {
        name: `Buyers in ${r.pick(['Nairobi', 'Mombasa', 'Kisumu', 'Nakuru', 'Eldoret'])} ${i}`,
        description: 'Customers who ordered in the last 90 days',
      }),
    ),
  );

  // The screens' page of each list, and the records read one by one after it.
  const split = <T>(list: T[]) => [list.slice(0, PAGE), list.slice(PAGE)] as const;
  const [visibleCustomers, customers] = split(people);
  const [visibleConversations, conversationsRead] = split(conversations);
  const [visibleOrders, ordersRead] = split(orders);
  const [visibleTickets, ticketsRead] = split(tickets);
  const [visibleProducts, productsRead] = split(products);
  return {
    visibleCustomers,
    customers,
    visibleConversations,
    conversations: conversationsRead,
    visibleOrders,
    orders: ordersRead,
    visibleTickets,
    tickets: ticketsRead,
    visibleProducts,
    products: productsRead,
    visibleCatalogues: catalogues,
    catalogues: [],
    templates,
    segments,
  };
}
