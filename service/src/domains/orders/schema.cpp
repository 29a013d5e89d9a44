/*
 * Declares the orders domain's schema as one migration step, numbered 9. Its SQL creates the
 * per-organization yearly number counters, the orders table with its indexes, and a trigram
 * full-text table over order numbers. It also creates the line, note and event tables that hang
 * off an order. The search table keeps no text of its own: it reads orders through content_rowid =
 * seq, and the two triggers keep its index in step with inserts and deletes on orders. Lines,
 * notes and events name their order by its text id and go with it through ON DELETE CASCADE.
 */
#include "domains/orders/schema.hpp"

#include <array>

namespace corvel::orders {
namespace {

// Orders, their lines, notes, timeline and numbers. Each step keeps its number and text once
// it has shipped: databases out there recorded it. A change is a new step with the next free
// number of the whole service.
constexpr std::array steps{
    db::migration{9, "orders, order lines, notes, timeline and order numbers", R"sql(
-- The last number issued per organization and year. A create bumps it inside its own
-- transaction, so numbers are distinct under concurrent creates and never issued twice.
CREATE TABLE order_counters (
  organization_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  year            INTEGER NOT NULL,
  last_number     INTEGER NOT NULL CHECK (last_number > 0),
  PRIMARY KEY (organization_id, year)
) WITHOUT ROWID;

-- Money is in minor units (cents of KES). The totals are the service's own sums of the
-- lines, kept on the row so lists sort and add them up without reading lines.
CREATE TABLE orders (
  seq                    INTEGER PRIMARY KEY,
  id                     TEXT NOT NULL UNIQUE,
  organization_id        TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  order_number           TEXT NOT NULL,    -- ORD-2026-000123
  customer_id            TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  status                 TEXT NOT NULL
                         CHECK (status IN ('draft', 'confirmed', 'processing', 'completed',
                                           'cancelled')),
  payment_status         TEXT NOT NULL
                         CHECK (payment_status IN ('unpaid', 'pending', 'paid', 'failed',
                                                   'refunded')),
  fulfillment_status     TEXT NOT NULL
                         CHECK (fulfillment_status IN ('unfulfilled', 'preparing', 'ready',
                                                       'shipped', 'delivered', 'cancelled')),
  currency               TEXT NOT NULL DEFAULT 'KES' CHECK (currency = 'KES'),
  item_count             INTEGER NOT NULL DEFAULT 0,
  subtotal_minor         INTEGER NOT NULL DEFAULT 0 CHECK (subtotal_minor >= 0),
  discount_minor         INTEGER NOT NULL DEFAULT 0 CHECK (discount_minor >= 0),
  shipping_minor         INTEGER NOT NULL DEFAULT 0 CHECK (shipping_minor >= 0),
  grand_total_minor      INTEGER NOT NULL DEFAULT 0 CHECK (grand_total_minor >= 0),
  delivery_address       TEXT NOT NULL DEFAULT '',
  customer_note          TEXT NOT NULL DEFAULT '',
  assigned_membership_id TEXT REFERENCES memberships(id) ON DELETE SET NULL,
  created_by_user_id     TEXT REFERENCES users(id) ON DELETE SET NULL,
  cancellation_reason    TEXT,
  version                INTEGER NOT NULL DEFAULT 1,
  created_at             TEXT NOT NULL,    -- ISO-8601 UTC with milliseconds: text order is
  updated_at             TEXT NOT NULL,    -- time order
  UNIQUE (organization_id, order_number)
);
-- The list walks an index in its order, so a page costs its own rows: one index per sort
-- and one per filter it offers. Date ranges are ranges of created_at within each of them.
CREATE INDEX orders_by_created ON orders(organization_id, created_at);
CREATE INDEX orders_by_updated ON orders(organization_id, updated_at);
CREATE INDEX orders_by_total ON orders(organization_id, grand_total_minor);
CREATE INDEX orders_by_status ON orders(organization_id, status, created_at);
CREATE INDEX orders_by_payment ON orders(organization_id, payment_status, created_at);
-- Status and payment together are how the list finds work ("processing and paid": ready to
-- ship); paid alone is most orders, so that pair gets a range of its own.
CREATE INDEX orders_by_status_payment
  ON orders(organization_id, status, payment_status, created_at);
CREATE INDEX orders_by_fulfillment ON orders(organization_id, fulfillment_status, created_at);
CREATE INDEX orders_by_customer ON orders(organization_id, customer_id, created_at);
-- What a customer has spent and how many orders they hold, read from the index alone.
CREATE INDEX orders_by_customer_status
  ON orders(organization_id, customer_id, status, grand_total_minor);

-- Substring search over the number (three characters or more); the customer's name is found
-- through the customers' own search index. A number never changes once issued.
CREATE VIRTUAL TABLE orders_search USING fts5(
  order_number, content = 'orders', content_rowid = 'seq', tokenize = 'trigram');
CREATE TRIGGER orders_search_insert AFTER INSERT ON orders BEGIN
  INSERT INTO orders_search (rowid, order_number) VALUES (new.seq, new.order_number);
END;
CREATE TRIGGER orders_search_delete AFTER DELETE ON orders BEGIN
  INSERT INTO orders_search (orders_search, rowid, order_number)
  VALUES ('delete', old.seq, old.order_number);
END;

-- Lines in the order given (position), with the product's name, SKU and price as sold.
CREATE TABLE order_items (
  seq              INTEGER PRIMARY KEY,
  id               TEXT NOT NULL UNIQUE,
  order_id         TEXT NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  position         INTEGER NOT NULL,
  product_id       TEXT REFERENCES products(id) ON DELETE SET NULL,
  product_name     TEXT NOT NULL,
  sku              TEXT,
  quantity         INTEGER NOT NULL CHECK (quantity >= 1),
  unit_price_minor INTEGER NOT NULL CHECK (unit_price_minor >= 0),
  line_total_minor INTEGER NOT NULL CHECK (line_total_minor >= 0)
);
CREATE INDEX order_items_by_order ON order_items(order_id, position);
CREATE INDEX order_items_by_product ON order_items(product_id) WHERE product_id IS NOT NULL;

-- Internal notes, for the team only.
CREATE TABLE order_notes (
  seq            INTEGER PRIMARY KEY,
  id             TEXT NOT NULL UNIQUE,
  order_id       TEXT NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  author_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  body           TEXT NOT NULL,
  created_at     TEXT NOT NULL
);
CREATE INDEX order_notes_by_order ON order_notes(order_id, created_at);

-- What happened to an order, as the timeline shows it.
CREATE TABLE order_events (
  seq           INTEGER PRIMARY KEY,
  id            TEXT NOT NULL UNIQUE,
  order_id      TEXT NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  title         TEXT NOT NULL,
  body          TEXT,
  actor_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at    TEXT NOT NULL
);
CREATE INDEX order_events_by_order ON order_events(order_id, created_at);
)sql"},
};

}  // namespace

// The span views the namespace-scope constexpr array, which lives for the whole program, so a
// caller may hold on to it. The array has one element, given positionally as a number, a
// description and the SQL. A step appended to the array shows up in the span with no change here.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::orders
