/*
 * Stores and reads orders, together with their items, notes and timeline, and builds the SQL for
 * the order list. `read_order` maps the 23 columns of `order_columns` by position, and `list` uses
 * `order_column_count` to find the total column that counting pages add after them. `find` reads
 * one order, then loads its details in three more queries. `insert` and `replace_items` write item
 * rows with fresh ids and positions, while `total_up` derives line totals, subtotal and grand
 * total with overflow-checked arithmetic. `build_list` assembles fixed SQL fragments plus an
 * ordered parameter list, and `list` binds and runs the count and page statements it returns.
 */
#include "domains/orders/repository.hpp"

#include <cstdio>

#include "util/ids.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace corvel::orders {
namespace {

// The order of these columns must match the indexes in `read_order` and `order_column_count`.
// `c.display_name` comes through a left join, so it may be null.
constexpr const char* order_columns = R"sql(
  o.seq, o.id, o.organization_id, o.order_number, o.customer_id, c.display_name, o.status,
  o.payment_status, o.fulfillment_status, o.currency, o.item_count, o.subtotal_minor,
  o.discount_minor, o.shipping_minor, o.grand_total_minor, o.delivery_address,
  o.customer_note, o.assigned_membership_id, o.created_by_user_id, o.cancellation_reason,
  o.version, o.created_at, o.updated_at)sql";

// A counting page appends `top.total` right after these columns, so the total sits at index 23.
constexpr int order_column_count = 23;

order read_order(const db::statement& st) {
  order o;
  o.seq = st.integer(0);
  o.id = st.text(1);
  o.organization_id = st.text(2);
  o.order_number = st.text(3);
  o.customer_id = st.text(4);
  o.customer_name = st.optional_text(5);
  o.status = st.text(6);
  o.payment_status = st.text(7);
  o.fulfillment_status = st.text(8);
  o.currency = st.text(9);
  o.item_count = st.integer(10);
  o.subtotal_minor = st.integer(11);
  o.discount_minor = st.integer(12);
  o.shipping_minor = st.integer(13);
  o.grand_total_minor = st.integer(14);
  o.delivery_address = st.text(15);
  o.customer_note = st.text(16);
  o.assigned_membership_id = st.optional_text(17);
  o.created_by_user_id = st.optional_text(18);
  o.cancellation_reason = st.optional_text(19);
  o.version = st.integer(20);
  o.created_at = st.text(21);
  o.updated_at = st.text(22);
  return o;
}

// Items come back in their stored position order. Notes and events come back newest first, with
// seq breaking ties between rows with the same timestamp.
void load_details(db::connection& db, order& o) {
  auto items = db.prepare(R"sql(
    SELECT id, product_id, product_name, sku, quantity, unit_price_minor, line_total_minor
    FROM order_items WHERE order_id = ?1 ORDER BY position)sql");
  items.bind_all(o.id);
  while (items.step())
    o.items.push_back({items.text(0), items.optional_text(1), items.text(2), items.optional_text(3),
                       items.integer(4), items.integer(5), items.integer(6)});

  auto notes = db.prepare(R"sql(
    SELECT id, body, author_user_id, created_at FROM order_notes
    WHERE order_id = ?1 ORDER BY created_at DESC, seq DESC)sql");
  notes.bind_all(o.id);
  while (notes.step())
    o.notes.push_back({notes.text(0), notes.text(1), notes.optional_text(2), notes.text(3)});

  auto events = db.prepare(R"sql(
    SELECT id, title, body, actor_user_id, created_at FROM order_events
    WHERE order_id = ?1 ORDER BY created_at DESC, seq DESC)sql");
  events.bind_all(o.id);
  while (events.step())
    o.timeline.push_back({events.text(0), events.text(1), events.optional_text(2),
                          events.optional_text(3), events.text(4)});
}

// The column a sort orders by, and its direction; ties fall to seq the same way.
std::pair<std::string, std::string> sort_of(const std::string& sort) {
  if (sort == "created_asc") return {"created_at", "ASC"};
  if (sort == "total_desc") return {"grand_total_minor", "DESC"};
  if (sort == "total_asc") return {"grand_total_minor", "ASC"};
  if (sort == "updated_desc") return {"updated_at", "DESC"};
  // Any other value falls back to newest first, so only these fixed column names ever reach the
  // SQL text.
  return {"created_at", "DESC"};
}

// Each line gets a new random id, written back into the caller's vector, and its index as
// position, starting from 0.
void insert_items(db::connection& db, const std::string& order_id, std::vector<item>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto& line = items[i];
    line.id = ids::random_id();
    db.prepare(R"sql(
        INSERT INTO order_items (id, order_id, position, product_id, product_name, sku,
          quantity, unit_price_minor, line_total_minor)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))sql")
        .bind_all(line.id, order_id, static_cast<std::int64_t>(i), line.product_id,
                  line.product_name, line.sku, line.quantity, line.unit_price_minor,
                  line.line_total_minor)
        .run();
  }
}

}  // namespace

bool total_up(order& o) {
  auto items = o.items;
  std::int64_t subtotal = 0;
  for (auto& line : items) {
    const auto line_total = money::times(line.unit_price_minor, line.quantity);
    if (!line_total) return false;
    line.line_total_minor = *line_total;
    const auto sum = money::add(subtotal, *line_total);
    if (!sum) return false;
    subtotal = *sum;
  }
  const auto with_fee = money::add(subtotal, o.shipping_minor);
  if (!with_fee) return false;
  o.items = std::move(items);
  o.item_count = static_cast<std::int64_t>(o.items.size());
  o.subtotal_minor = subtotal;
  o.grand_total_minor = *with_fee > o.discount_minor ? *with_fee - o.discount_minor : 0;
  return true;
}

// The year is padded to 4 digits and the number to 6, so `number_text(7, 42)` gives
// "ORD-0007-000042". Larger numbers print at their full width.
std::string number_text(int year, std::int64_t number) {
  char text[48];
  std::snprintf(text, sizeof text, "ORD-%04d-%06lld", year, static_cast<long long>(number));
  return text;
}

list_sql build_list(const std::string& organization_id, const list_query& query) {
  // Every value travels as a bound parameter; only fixed fragments are put together here.
  std::string from = " FROM orders o";
  std::string where = " WHERE o.organization_id = ?1";
  list_sql out;
  out.args.push_back(organization_id);
  // Appends a value and returns its placeholder. Since `?1` is already the organization, the first
  // extra value becomes `?2`.
  auto arg = [&](std::string value) {
    out.args.push_back(std::move(value));
    return "?" + std::to_string(out.args.size());
  };

  // Both strings come from `sort_of` and go straight into the SQL text.
  const auto [key, direction] = sort_of(query.sort);
  const auto search = text::trim(query.search);
  // The matches of a search, with their sort key: (m, k).
  std::string found;
  if (!search.empty()) {
    if (text::length(search) >= 3) {
      // The matches come from two search indexes: orders by number, and the orders of the
      // customers whose name holds the text (through the customers' own index and the orders'
      // customer index, which also holds the date and the total they sort by). Only the rows
      // they name are filtered and sorted. CROSS JOIN keeps that order.
      const auto quoted = text::fts_quoted(search);
      // The same quoted text is bound twice; the second copy carries the `display_name :` column
      // filter, so customer matches come only from that column.
      const auto in_orders = arg(quoted);
      const auto in_names = arg("display_name : " + quoted);
      // Yields m, the order's seq, and k, its sort key. UNION drops the duplicate row when an
      // order matches both by number and by customer name.
      found = "(SELECT os.seq AS m, os." + key +
              " AS k FROM orders_search CROSS JOIN orders os ON os.seq = orders_search.rowid"
              " WHERE orders_search MATCH " +
              in_orders + " AND os.organization_id = ?1 UNION SELECT oc.seq, oc." + key +
              " FROM customers_search CROSS JOIN customers cs"
              " ON cs.seq = customers_search.rowid CROSS JOIN orders oc"
              " ON oc.organization_id = ?1 AND oc.customer_id = cs.id"
              " WHERE customers_search MATCH " +
              in_names + " AND cs.organization_id = ?1) AS found";
      // From here on, count and page see only the matched orders.
      from = " FROM " + found + " CROSS JOIN orders o ON o.seq = found.m";
    } else {
      // One or two characters are below what a trigram index can look up: they are compared
      // row by row, within the organization.
      const auto pattern = arg(text::like_contains(search));
      where += " AND (o.order_number LIKE " + pattern +
               " ESCAPE '\\' OR o.customer_id IN (SELECT cs.id FROM customers cs"
               " WHERE cs.organization_id = ?1 AND cs.display_name LIKE " +
               pattern + " ESCAPE '\\'))";
    }
  }
  // Marks the length before filters are added, so `keys_only` can tell that none were.
  const auto filters_from = where.size();
  if (query.customer_id) where += " AND o.customer_id = " + arg(*query.customer_id);
  if (query.status) where += " AND o.status = " + arg(*query.status);
  if (query.payment_status) where += " AND o.payment_status = " + arg(*query.payment_status);
  if (query.fulfillment_status)
    where += " AND o.fulfillment_status = " + arg(*query.fulfillment_status);
  if (query.created_from) where += " AND o.created_at >= " + arg(*query.created_from);
  if (query.created_to) where += " AND o.created_at < " + arg(*query.created_to);
  // A search without filters counts and sorts the keys it found without reading an order.
  const bool keys_only = !found.empty() && where.size() == filters_from;

  // Limit and offset take the next two placeholders after all args; `list` binds them and they are
  // not stored in args.
  const auto limit = "?" + std::to_string(out.args.size() + 1);
  const auto offset = "?" + std::to_string(out.args.size() + 2);
  const std::string join = " LEFT JOIN customers c ON c.id = o.customer_id";
  // The default count, used when the page does not carry its own total.
  out.count = "SELECT COUNT(*)" + from + where;
  if (search.empty()) {
    // An index walks the rows in list order: the page reads only its own rows.
    out.page = std::string("SELECT ") + order_columns + from + join + where + " ORDER BY o." + key +
               " " + direction + ", o.seq " + direction + " LIMIT " + limit + " OFFSET " + offset;
    return out;
  }
  // A search sorts all its matches: it sorts only their keys, counts them in the same pass
  // (rather than searching twice), and reads whole rows for the page alone.
  out.page_counts = true;
  // The window count is taken over every match before LIMIT applies, so each page row carries the
  // full total.
  const auto top =
      keys_only ? "SELECT found.m AS s, found.k AS k, COUNT(*) OVER () AS total FROM " + found
                : "SELECT o.seq AS s, o." + key + " AS k, COUNT(*) OVER () AS total" + from + where;
  // Without filters, the fallback count reads only the search results.
  if (keys_only) out.count = "SELECT COUNT(*) FROM " + found;
  // The outer ORDER BY repeats the inner one, because joining back to orders does not keep the
  // subquery's order.
  out.page = std::string("SELECT ") + order_columns + ", top.total FROM (" + top + " ORDER BY k " +
             direction + ", s " + direction + " LIMIT " + limit + " OFFSET " + offset +
             ") AS top CROSS JOIN orders o ON o.seq = top.s" + join + " ORDER BY top.k " +
             direction + ", top.s " + direction;
  return out;
}

page_of_orders list(db::connection& db, const std::string& organization_id,
                    const list_query& query) {
  const auto sql = build_list(organization_id, query);
  // Args are bound to placeholders 1 to n in the order `build_list` pushed them.
  const auto bind_args = [&](db::statement& st) {
    for (std::size_t i = 0; i < sql.args.size(); ++i) st.bind(static_cast<int>(i + 1), sql.args[i]);
  };
  page_of_orders out;
  const auto count = [&] {
    auto st = db.prepare(sql.count);
    bind_args(st);
    if (st.step()) out.total = st.integer(0);
  };
  // Counting first lets an empty or out-of-range page skip the page query. For example, with 45
  // orders and an offset of 60 the page query never runs.
  if (!sql.page_counts) {
    count();
    if (out.total == 0 || query.page.offset() >= out.total) return out;
  }
  auto st = db.prepare(sql.page);
  bind_args(st);
  // Limit and offset land on n+1 and n+2, matching the placeholders `build_list` left for them.
  const auto n = static_cast<int>(sql.args.size());
  st.bind(n + 1, query.page.page_size);
  st.bind(n + 2, query.page.offset());
  while (st.step()) {
    out.items.push_back(read_order(st));
    // Every row carries the same total; the last one read stays.
    if (sql.page_counts) out.total = st.integer(order_column_count);
  }
  // Past the last page a counting page has no row to carry the total.
  if (sql.page_counts && out.items.empty()) count();
  return out;
}

// Scoped to the organization, so an id from another organization finds nothing.
std::optional<order> find(db::connection& db, const std::string& organization_id,
                          const std::string& id) {
  auto st = db.prepare(std::string("SELECT ") + order_columns +
                       " FROM orders o LEFT JOIN customers c ON c.id = o.customer_id"
                       " WHERE o.id = ?1 AND o.organization_id = ?2");
  st.bind_all(id, organization_id);
  if (!st.step()) return std::nullopt;
  auto o = read_order(st);
  load_details(db, o);
  return o;
}

// Keeps one counter per organization and year: the first order of a year gets 1, each later one
// adds 1, and RETURNING hands back the new value.
std::int64_t next_number(db::connection& db, const std::string& organization_id, int year) {
  auto st = db.prepare(R"sql(
    INSERT INTO order_counters (organization_id, year, last_number) VALUES (?1, ?2, 1)
    ON CONFLICT (organization_id, year) DO UPDATE SET last_number = last_number + 1
    RETURNING last_number)sql");
  st.bind_all(organization_id, year);
  // Thrown when the statement yields no row, so no order goes out without a number.
  if (!st.step()) throw db::error(SQLITE_ERROR, "no order number was issued");
  const auto number = st.integer(0);
  // Steps the statement to its end before returning the number.
  while (st.step()) {
  }
  return number;
}

void insert(db::connection& db, order& o) {
  db.prepare(R"sql(
      INSERT INTO orders (id, organization_id, order_number, customer_id, status,
        payment_status, fulfillment_status, currency, item_count, subtotal_minor,
        discount_minor, shipping_minor, grand_total_minor, delivery_address, customer_note,
        assigned_membership_id, created_by_user_id, cancellation_reason, version, created_at,
        updated_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18,
        ?19, ?20, ?21))sql")
      .bind_all(o.id, o.organization_id, o.order_number, o.customer_id, o.status, o.payment_status,
                o.fulfillment_status, o.currency, o.item_count, o.subtotal_minor, o.discount_minor,
                o.shipping_minor, o.grand_total_minor, o.delivery_address, o.customer_note,
                o.assigned_membership_id, o.created_by_user_id, o.cancellation_reason, o.version,
                o.created_at, o.updated_at)
      .run();
  // seq is read back as the rowid of the row just inserted on this connection, before the item
  // inserts change it.
  o.seq = sqlite3_last_insert_rowid(db.raw());
  // Line ids are written back into `o.items`.
  insert_items(db, o.id, o.items);
}

// The id, organization, order number, currency, creator and `created_at` are never changed here.
// The row is matched by id alone, and the version is written as given.
void save(db::connection& db, const order& o) {
  db.prepare(R"sql(
      UPDATE orders SET customer_id = ?2, status = ?3, payment_status = ?4,
        fulfillment_status = ?5, item_count = ?6, subtotal_minor = ?7, discount_minor = ?8,
        shipping_minor = ?9, grand_total_minor = ?10, delivery_address = ?11,
        customer_note = ?12, assigned_membership_id = ?13, cancellation_reason = ?14,
        version = ?15, updated_at = ?16
      WHERE id = ?1)sql")
      .bind_all(o.id, o.customer_id, o.status, o.payment_status, o.fulfillment_status, o.item_count,
                o.subtotal_minor, o.discount_minor, o.shipping_minor, o.grand_total_minor,
                o.delivery_address, o.customer_note, o.assigned_membership_id,
                o.cancellation_reason, o.version, o.updated_at)
      .run();
}

// Old lines are deleted, and the replacements get new ids and positions counted again from 0.
void replace_items(db::connection& db, const std::string& order_id, std::vector<item>& items) {
  db.prepare("DELETE FROM order_items WHERE order_id = ?1").bind_all(order_id).run();
  insert_items(db, order_id, items);
}

void add_note(db::connection& db, const std::string& order_id, const note& n) {
  db.prepare(R"sql(
      INSERT INTO order_notes (id, order_id, author_user_id, body, created_at)
      VALUES (?1, ?2, ?3, ?4, ?5))sql")
      .bind_all(n.id, order_id, n.author_user_id, n.body, n.created_at)
      .run();
}

void add_event(db::connection& db, const std::string& order_id, const event& e) {
  db.prepare(R"sql(
      INSERT INTO order_events (id, order_id, title, body, actor_user_id, created_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6))sql")
      .bind_all(e.id, order_id, e.title, e.body, e.actor_user_id, e.created_at)
      .run();
}

}  // namespace corvel::orders
