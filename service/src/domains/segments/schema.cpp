/*
 * Holds the segments domain's numbered schema steps in a constant array and hands them out through
 * schema(). Step 14 creates the segments table, whose rules are stored as JSON text and whose
 * membership is never stored. Step 19 backfills each customer's count of orders that are not
 * cancelled and their completed spend, then keeps both current with triggers on order insert,
 * delete and update. It also copies every custom field labelled "City" into customer_cities, and
 * rebuilds a customer's rows there whenever their custom_fields change. The update trigger takes
 * the old row's share away from the old customer and adds the new row's share to the new one, so
 * moving an order between customers keeps both figures right.
 */
#include "domains/segments/schema.hpp"

#include <array>

namespace corvel::segments {
namespace {

// Each step keeps its number and text once it has shipped: databases out there recorded it. A
// change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{14, "segments", R"sql(
-- A saved audience: its rules are a JSON list of {"field", "operator", "value"}, checked against
-- the allow-list before they are stored. Membership is never stored; it is counted when asked.
CREATE TABLE segments (
  seq                INTEGER PRIMARY KEY,
  id                 TEXT NOT NULL UNIQUE,
  organization_id    TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name               TEXT NOT NULL,
  description        TEXT NOT NULL DEFAULT '',
  rules              TEXT NOT NULL DEFAULT '[]',
  version            INTEGER NOT NULL DEFAULT 1,
  created_by_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at         TEXT NOT NULL,
  updated_at         TEXT NOT NULL
);
CREATE INDEX segments_by_created ON segments(organization_id, created_at);
)sql"},
    db::migration{19, "order figures and cities of customers, kept for segment counts", R"sql(
-- A segment's count reads every customer of the organization, so what its rules compare is
-- kept on the customer by the database itself, whichever code writes orders or fields:
-- orders that are not cancelled, and the grand totals of completed ones (minor units).
ALTER TABLE customers ADD COLUMN order_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE customers ADD COLUMN total_spend_minor INTEGER NOT NULL DEFAULT 0;
UPDATE customers SET
  order_count = (SELECT COUNT(*) FROM orders o
                 WHERE o.organization_id = customers.organization_id
                   AND o.customer_id = customers.id AND o.status <> 'cancelled'),
  total_spend_minor = (SELECT COALESCE(SUM(o.grand_total_minor), 0) FROM orders o
                       WHERE o.organization_id = customers.organization_id
                         AND o.customer_id = customers.id AND o.status = 'completed')
WHERE id IN (SELECT customer_id FROM orders);
CREATE TRIGGER orders_figures_insert AFTER INSERT ON orders BEGIN
  UPDATE customers SET
    order_count = order_count + (NEW.status <> 'cancelled'),
    total_spend_minor = total_spend_minor
      + CASE WHEN NEW.status = 'completed' THEN NEW.grand_total_minor ELSE 0 END
  WHERE id = NEW.customer_id AND organization_id = NEW.organization_id;
END;
CREATE TRIGGER orders_figures_delete AFTER DELETE ON orders BEGIN
  UPDATE customers SET
    order_count = order_count - (OLD.status <> 'cancelled'),
    total_spend_minor = total_spend_minor
      - CASE WHEN OLD.status = 'completed' THEN OLD.grand_total_minor ELSE 0 END
  WHERE id = OLD.customer_id AND organization_id = OLD.organization_id;
END;
CREATE TRIGGER orders_figures_update
AFTER UPDATE OF customer_id, organization_id, status, grand_total_minor ON orders BEGIN
  UPDATE customers SET
    order_count = order_count - (OLD.status <> 'cancelled'),
    total_spend_minor = total_spend_minor
      - CASE WHEN OLD.status = 'completed' THEN OLD.grand_total_minor ELSE 0 END
  WHERE id = OLD.customer_id AND organization_id = OLD.organization_id;
  UPDATE customers SET
    order_count = order_count + (NEW.status <> 'cancelled'),
    total_spend_minor = total_spend_minor
      + CASE WHEN NEW.status = 'completed' THEN NEW.grand_total_minor ELSE 0 END
  WHERE id = NEW.customer_id AND organization_id = NEW.organization_id;
END;
-- Either index answers a count over activity, archive state, agent and both figures without
-- reading a customer's row; the planner walks the narrower range (most customers were active
-- lately, few have several orders).
CREATE INDEX customers_segment_figures ON customers(
  organization_id, is_archived, last_activity_at, order_count, total_spend_minor,
  assigned_membership_id);
CREATE INDEX customers_segment_orders ON customers(
  organization_id, is_archived, order_count, last_activity_at, total_spend_minor,
  assigned_membership_id);

-- The values of the fields labelled "City" (label trimmed, ignoring case), one row each, so a
-- city rule looks up an index entry per customer instead of reading their fields as JSON. The
-- value keeps the type the JSON gave it (no column affinity), so it compares exactly as the
-- JSON value does.
CREATE TABLE customer_cities (
  customer_seq INTEGER NOT NULL,
  city         NOT NULL
);
CREATE INDEX customer_cities_by_customer ON customer_cities(customer_seq, city COLLATE NOCASE);
INSERT INTO customer_cities (customer_seq, city)
  SELECT c.seq, json_extract(f.value, '$.value')
  FROM customers c, json_each(c.custom_fields) f
  WHERE lower(trim(json_extract(f.value, '$.label'))) = 'city'
    AND json_extract(f.value, '$.value') IS NOT NULL;
CREATE TRIGGER customers_cities_insert AFTER INSERT ON customers BEGIN
  INSERT INTO customer_cities (customer_seq, city)
    SELECT NEW.seq, json_extract(f.value, '$.value')
    FROM json_each(NEW.custom_fields) f
    WHERE lower(trim(json_extract(f.value, '$.label'))) = 'city'
      AND json_extract(f.value, '$.value') IS NOT NULL;
END;
CREATE TRIGGER customers_cities_update AFTER UPDATE OF custom_fields ON customers BEGIN
  DELETE FROM customer_cities WHERE customer_seq = OLD.seq;
  INSERT INTO customer_cities (customer_seq, city)
    SELECT NEW.seq, json_extract(f.value, '$.value')
    FROM json_each(NEW.custom_fields) f
    WHERE lower(trim(json_extract(f.value, '$.label'))) = 'city'
      AND json_extract(f.value, '$.value') IS NOT NULL;
END;
CREATE TRIGGER customers_cities_delete AFTER DELETE ON customers BEGIN
  DELETE FROM customer_cities WHERE customer_seq = OLD.seq;
END;
)sql"},
};

}  // namespace

// The array is static, so the returned span stays valid for the whole program, and step 14 comes
// before step 19. The triggers count a status test as 0 or 1. For example, when a completed order
// of 5000 minor units is set to cancelled, the update trigger first subtracts 1 and 5000 from that
// customer, then adds 0 and 0, so order_count drops by one and total_spend_minor drops by 5000.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::segments
