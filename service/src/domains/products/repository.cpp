/*
 * SQL access to products, their variants, their catalogue links and their stock movements. A
 * product is loaded in two steps: read_product reads the row in the order of `columns`, then fill
 * loads the variants and catalogue ids of a whole set of products with one query each, using
 * json_each over a JSON array of ids. list builds its count and page SQL with build_list and runs
 * the page query only when the requested offset lies within the total. add_stock checks and
 * applies a stock change in one UPDATE, add_movement records the history, and resum recomputes a
 * product's stock from its variants. save and save_variant write whatever version the caller sets.
 */
#include "domains/products/repository.hpp"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "util/text.hpp"

namespace corvel::products {
namespace {

// The order must match the indexes in read_product (0 to 13). The p. prefix is needed because list
// queries join products to search results.
constexpr const char* columns = R"sql(
  p.seq, p.id, p.organization_id, p.name, p.sku, p.description, p.category, p.unit_price_minor,
  p.stock_quantity, p.availability, p.image_placeholder, p.version, p.created_at,
  p.updated_at)sql";

// Unprefixed because it is used only in a single-table query. The order must match the indexes in
// read_variant.
constexpr const char* variant_columns = R"sql(
  seq, id, organization_id, product_id, position, name, sku, unit_price_minor, stock_quantity,
  version, created_at, updated_at)sql";

// A NULL sku reads as no SKU. variants and catalogue_ids are left empty here for fill to load.
product read_product(const db::statement& st) {
  product p;
  p.seq = st.integer(0);
  p.id = st.text(1);
  p.organization_id = st.text(2);
  p.name = st.text(3);
  p.sku = st.optional_text(4);
  p.description = st.text(5);
  p.category = st.text(6);
  p.unit_price_minor = st.integer(7);
  p.stock_quantity = st.integer(8);
  p.availability = st.text(9);
  p.image_placeholder = st.text(10);
  p.version = st.integer(11);
  p.created_at = st.text(12);
  p.updated_at = st.text(13);
  return p;
}

variant read_variant(const db::statement& st) {
  variant v;
  v.seq = st.integer(0);
  v.id = st.text(1);
  v.organization_id = st.text(2);
  v.product_id = st.text(3);
  v.position = st.integer(4);
  v.name = st.text(5);
  v.sku = st.optional_text(6);
  v.unit_price_minor = st.integer(7);
  v.stock_quantity = st.integer(8);
  v.version = st.integer(9);
  v.created_at = st.text(10);
  v.updated_at = st.text(11);
  return v;
}

// The ids as one JSON array, for `IN (SELECT value FROM json_each(?))`: one statement for
// a page's products whatever their number.
std::string json_ids(const std::vector<product*>& of) {
  auto out = nlohmann::json::array();
  for (const auto* p : of) out.push_back(p->id);
  return out.dump();
}

// Fills in the variants and catalogue ids of these products with two grouped queries.
void fill(db::connection& db, const std::vector<product*>& of) {
  // An empty set returns before any statement is prepared. by_id holds pointers into the caller's
  // products, so those must not move until fill returns.
  if (of.empty()) return;
  std::map<std::string, product*> by_id;
  for (auto* p : of) by_id[p->id] = p;
  const auto ids = json_ids(of);
  auto vs = db.prepare(std::string("SELECT ") + variant_columns +
                       " FROM product_variants WHERE product_id IN (SELECT value FROM "
                       "json_each(?1)) ORDER BY product_id, position, seq");
  vs.bind_all(ids);
  while (vs.step()) {
    auto v = read_variant(vs);
    // Every variant belongs to an id in the bound array, so the lookup finds a product. Sorting by
    // product_id, position and seq keeps each product's variants in position order.
    by_id[v.product_id]->variants.push_back(std::move(v));
  }
  // Catalogue ids come sorted by catalogue name, ignoring case, with seq breaking ties.
  auto cs = db.prepare(
      "SELECT cp.product_id, c.id FROM catalogue_products cp JOIN catalogues c ON c.id = "
      "cp.catalogue_id WHERE cp.product_id IN (SELECT value FROM json_each(?1)) "
      "ORDER BY cp.product_id, c.name COLLATE NOCASE, c.seq");
  cs.bind_all(ids);
  while (cs.step()) by_id[cs.text(0)]->catalogue_ids.push_back(cs.text(1));
}

}  // namespace

// arg appends a value and returns the placeholder for its index, and ?1 is always the
// organization. For example, a search of "ab" with an availability filter gives args [org,
// pattern, availability] bound at ?2 and ?3, followed by limit ?4 and offset ?5.
list_sql build_list(const std::string& organization_id, const list_query& query) {
  list_sql out;
  out.args.push_back(organization_id);
  auto arg = [&](std::string value) {
    out.args.push_back(std::move(value));
    return "?" + std::to_string(out.args.size());
  };
  std::string from = " FROM products p";
  std::string where = " WHERE p.organization_id = ?1";
  const auto search = text::trim(query.search);
  if (!search.empty()) {
    // Three characters or more use the search indexes. Shorter text uses LIKE. In both paths the
    // placeholder is bound once and reused.
    if (text::length(search) >= 3) {
      // Matches come from two trigram indexes, products and variants; only the products they
      // name are filtered and sorted. CROSS JOIN keeps that order.
      const auto q = arg(text::fts_quoted(search));
      // UNION removes duplicates, so a product matched by its own text and by one of its variants
      // appears once. The result is joined back as p, so the WHERE clause and ORDER BY below work
      // the same in both paths.
      from =
          " FROM (SELECT ps.seq AS m FROM products_search CROSS JOIN products ps"
          " ON ps.seq = products_search.rowid WHERE products_search MATCH " +
          q +
          " AND ps.organization_id = ?1"
          " UNION SELECT pv.seq FROM product_variants_search CROSS JOIN product_variants v"
          " ON v.seq = product_variants_search.rowid CROSS JOIN products pv"
          " ON pv.id = v.product_id WHERE product_variants_search MATCH " +
          q + " AND v.organization_id = ?1) AS found CROSS JOIN products p ON p.seq = found.m";
    } else {
      // One or two characters are below what a trigram index can look up: they are compared
      // row by row, within the organization.
      const auto pattern = arg(text::like_contains(search));
      where += " AND (p.name LIKE " + pattern + " ESCAPE '\\' OR p.sku LIKE " + pattern +
               " ESCAPE '\\' OR p.id IN (SELECT v.product_id FROM product_variants v"
               " WHERE v.organization_id = ?1 AND (v.name LIKE " +
               pattern + " ESCAPE '\\' OR v.sku LIKE " + pattern + " ESCAPE '\\')))";
    }
  }
  if (query.availability) where += " AND p.availability = " + arg(*query.availability);
  // The limit and offset placeholders follow all the args but are not added to them, because only
  // the page query binds them, at n + 1 and n + 2.
  const auto limit = "?" + std::to_string(out.args.size() + 1);
  const auto offset = "?" + std::to_string(out.args.size() + 2);
  // The count uses the same FROM and WHERE as the page, so the total matches the rows that can be
  // paged.
  out.count = "SELECT COUNT(*)" + from + where;
  out.page = std::string("SELECT ") + columns + from + where +
             " ORDER BY p.name COLLATE NOCASE, p.seq LIMIT " + limit + " OFFSET " + offset;
  return out;
}

page_of_products list(db::connection& db, const std::string& organization_id,
                      const list_query& query) {
  const auto sql = build_list(organization_id, query);
  const auto bind_args = [&](db::statement& st) {
    for (std::size_t i = 0; i < sql.args.size(); ++i) st.bind(static_cast<int>(i + 1), sql.args[i]);
  };
  page_of_products out;
  {
    auto count = db.prepare(sql.count);
    bind_args(count);
    if (count.step()) out.total = count.integer(0);
  }
  // With a total of 45 and 20 per page, offset 40 still runs the page query, while offset 60
  // returns no items with the total of 45.
  if (out.total == 0 || query.page.offset() >= out.total) return out;
  {
    auto st = db.prepare(sql.page);
    bind_args(st);
    const auto n = static_cast<int>(sql.args.size());
    st.bind(n + 1, query.page.page_size);
    st.bind(n + 2, query.page.offset());
    while (st.step()) out.items.push_back(read_product(st));
  }
  // Pointers are taken only after items is complete, so no later push_back can move the products
  // under them.
  std::vector<product*> rows;
  for (auto& p : out.items) rows.push_back(&p);
  fill(db, rows);
  return out;
}

// Scoped by organization, so an id from another organization reads as not found.
std::optional<product> find(db::connection& db, const std::string& organization_id,
                            const std::string& id) {
  std::optional<product> out;
  {
    auto st = db.prepare(std::string("SELECT ") + columns +
                         " FROM products p WHERE p.id = ?1 AND p.organization_id = ?2");
    st.bind_all(id, organization_id);
    if (!st.step()) return std::nullopt;
    out = read_product(st);
  }
  fill(db, {&*out});
  return out;
}

void insert(db::connection& db, product& p) {
  db.prepare(R"sql(
      INSERT INTO products (id, organization_id, name, sku, description, category,
        unit_price_minor, stock_quantity, availability, image_placeholder, version, created_at,
        updated_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13))sql")
      .bind_all(p.id, p.organization_id, p.name, p.sku, p.description, p.category,
                p.unit_price_minor, p.stock_quantity, p.availability, p.image_placeholder,
                p.version, p.created_at, p.updated_at)
      .run();
  // Read straight after the insert on the same connection, so the rowid is this insert's.
  p.seq = sqlite3_last_insert_rowid(db.raw());
}

// Matches on id alone and writes the version and updated_at exactly as the caller set them. No
// version check is made here.
void save(db::connection& db, const product& p) {
  db.prepare(R"sql(
      UPDATE products SET name = ?2, sku = ?3, description = ?4, category = ?5,
        unit_price_minor = ?6, stock_quantity = ?7, availability = ?8, image_placeholder = ?9,
        version = ?10, updated_at = ?11
      WHERE id = ?1)sql")
      .bind_all(p.id, p.name, p.sku, p.description, p.category, p.unit_price_minor,
                p.stock_quantity, p.availability, p.image_placeholder, p.version, p.updated_at)
      .run();
}

void remove(db::connection& db, const std::string& organization_id, const std::string& id,
            const std::string& now) {
  // Bumps the linked catalogues before the delete, while catalogue_products still names the
  // product.
  db.prepare(
        "UPDATE catalogues SET version = version + 1, updated_at = ?2 WHERE id IN "
        "(SELECT catalogue_id FROM catalogue_products WHERE product_id = ?1)")
      .bind_all(id, now)
      .run();
  db.prepare("DELETE FROM products WHERE id = ?1 AND organization_id = ?2")
      .bind_all(id, organization_id)
      .run();
}

void insert_variant(db::connection& db, variant& v) {
  db.prepare(R"sql(
      INSERT INTO product_variants (id, organization_id, product_id, position, name, sku,
        unit_price_minor, stock_quantity, version, created_at, updated_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))sql")
      .bind_all(v.id, v.organization_id, v.product_id, v.position, v.name, v.sku,
                v.unit_price_minor, v.stock_quantity, v.version, v.created_at, v.updated_at)
      .run();
  // Taken just as in insert, right after the statement runs.
  v.seq = sqlite3_last_insert_rowid(db.raw());
}

void save_variant(db::connection& db, const variant& v) {
  db.prepare(R"sql(
      UPDATE product_variants SET position = ?2, name = ?3, sku = ?4, unit_price_minor = ?5,
        stock_quantity = ?6, version = ?7, updated_at = ?8
      WHERE id = ?1)sql")
      .bind_all(v.id, v.position, v.name, v.sku, v.unit_price_minor, v.stock_quantity, v.version,
                v.updated_at)
      .run();
}

void remove_variant(db::connection& db, const std::string& id) {
  db.prepare("DELETE FROM product_variants WHERE id = ?1").bind_all(id).run();
}

void clear_variant_sku(db::connection& db, const std::string& id) {
  // Leaves the variant in place with no SKU.
  db.prepare("UPDATE product_variants SET sku = NULL WHERE id = ?1").bind_all(id).run();
}

// Records that the product changed, by moving its version and updated_at, without touching any
// other column.
void count_change(db::connection& db, const std::string& product_id, const std::string& now) {
  db.prepare("UPDATE products SET version = version + 1, updated_at = ?2 WHERE id = ?1")
      .bind_all(product_id, now)
      .run();
}

// COALESCE makes a product without variants sum to 0. Variants holding 3 and 5 give 8. Returns 0
// when no product row matched.
std::int64_t resum(db::connection& db, const std::string& product_id) {
  auto st = db.prepare(
      "UPDATE products SET stock_quantity = (SELECT COALESCE(SUM(stock_quantity), 0) FROM "
      "product_variants WHERE product_id = ?1) WHERE id = ?1 RETURNING stock_quantity");
  st.bind_all(product_id);
  return st.step() ? st.integer(0) : 0;
}

// Compares without regard to case, so "AB-1" collides with "ab-1". Variants of the excepted
// product are skipped as well as the product itself. LIMIT 1 stops at the first hit.
bool sku_taken(db::connection& db, const std::string& organization_id, const std::string& sku,
               const std::string& except_product_id) {
  auto st = db.prepare(R"sql(
      SELECT 1 FROM products
        WHERE organization_id = ?1 AND sku = ?2 COLLATE NOCASE AND id <> ?3
      UNION ALL
      SELECT 1 FROM product_variants
        WHERE organization_id = ?1 AND sku = ?2 COLLATE NOCASE AND product_id <> ?3
      LIMIT 1)sql");
  st.bind_all(organization_id, sku, except_product_id);
  return st.step();
}

std::optional<stock_step> add_stock(db::connection& db, const std::string& product_id,
                                    const std::optional<std::string>& variant_id,
                                    std::int64_t delta, std::optional<std::int64_t> expected,
                                    const std::string& now) {
  // The guard and the change are one statement: the stock read and the stock written are the
  // same row version, so two changes at once both count or one is refused.
  auto st = variant_id ? db.prepare(R"sql(
      UPDATE product_variants SET stock_quantity = stock_quantity + ?1, version = version + 1,
        updated_at = ?2
      WHERE id = ?3 AND product_id = ?4 AND stock_quantity + ?1 >= 0
        AND (?5 IS NULL OR stock_quantity = ?5)
      RETURNING stock_quantity - ?1, stock_quantity)sql")
                       : db.prepare(R"sql(
      UPDATE products SET stock_quantity = stock_quantity + ?1, version = version + 1,
        updated_at = ?2
      WHERE id = ?4 AND ?3 IS NULL AND stock_quantity + ?1 >= 0
        AND (?5 IS NULL OR stock_quantity = ?5)
      RETURNING stock_quantity - ?1, stock_quantity)sql");
  st.bind_all(delta, now, variant_id, product_id, expected);
  if (!st.step()) return std::nullopt;
  return stock_step{st.integer(0), st.integer(1)};
}

// Stores the before and after counts the caller passes, usually the pair returned by add_stock.
void add_movement(db::connection& db, movement& m) {
  db.prepare(R"sql(
      INSERT INTO product_stock_movements (id, organization_id, product_id, variant_id,
        variant_name, quantity_delta, stock_before, stock_after, reason, actor_user_id,
        created_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))sql")
      .bind_all(m.id, m.organization_id, m.product_id, m.variant_id, m.variant_name,
                m.quantity_delta, m.stock_before, m.stock_after, m.reason, m.actor_user_id,
                m.created_at)
      .run();
}

// Unlike list, the page query runs even when the offset is past the total, which just gives no
// items.
page_of_movements list_movements(db::connection& db, const std::string& organization_id,
                                 const std::string& product_id, const http::page_request& page) {
  page_of_movements out;
  {
    auto count = db.prepare(
        "SELECT COUNT(*) FROM product_stock_movements WHERE product_id = ?1 AND "
        "organization_id = ?2");
    count.bind_all(product_id, organization_id);
    if (count.step()) out.total = count.integer(0);
  }
  // Newest first, by seq. The LEFT JOIN keeps movements whose actor has no users row, leaving
  // actor_name empty.
  auto st = db.prepare(R"sql(
      SELECT m.id, m.organization_id, m.product_id, m.variant_id, m.variant_name,
        m.quantity_delta, m.stock_before, m.stock_after, m.reason, m.actor_user_id,
        u.display_name, m.created_at
      FROM product_stock_movements m LEFT JOIN users u ON u.id = m.actor_user_id
      WHERE m.product_id = ?1 AND m.organization_id = ?2
      ORDER BY m.seq DESC LIMIT ?3 OFFSET ?4)sql");
  st.bind_all(product_id, organization_id, page.page_size, page.offset());
  while (st.step()) {
    movement m;
    m.id = st.text(0);
    m.organization_id = st.text(1);
    m.product_id = st.text(2);
    m.variant_id = st.optional_text(3);
    m.variant_name = st.optional_text(4);
    m.quantity_delta = st.integer(5);
    m.stock_before = st.integer(6);
    m.stock_after = st.integer(7);
    m.reason = st.text(8);
    m.actor_user_id = st.optional_text(9);
    m.actor_name = st.optional_text(10);
    m.created_at = st.text(11);
    out.items.push_back(std::move(m));
  }
  return out;
}

// Applies only the difference. With {A, B} held and {B, C} wanted, A is unlinked and C is linked,
// and each of those catalogues gets a version bump, while B is left untouched.
void set_catalogues(db::connection& db, const std::string& product_id,
                    const std::vector<std::string>& catalogue_ids, const std::string& now) {
  std::vector<std::string> held;
  {
    auto st = db.prepare("SELECT catalogue_id FROM catalogue_products WHERE product_id = ?1");
    st.bind_all(product_id);
    while (st.step()) held.push_back(st.text(0));
  }
  const auto has = [](const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  const auto touch = [&](const std::string& catalogue_id) {
    db.prepare("UPDATE catalogues SET version = version + 1, updated_at = ?2 WHERE id = ?1")
        .bind_all(catalogue_id, now)
        .run();
  };
  for (const auto& id : held)
    if (!has(catalogue_ids, id)) {
      db.prepare("DELETE FROM catalogue_products WHERE catalogue_id = ?1 AND product_id = ?2")
          .bind_all(id, product_id)
          .run();
      touch(id);
    }
  for (const auto& id : catalogue_ids)
    if (!has(held, id)) {
      // A new link goes at the end of its catalogue, at the largest position plus one, or at 0 in
      // an empty catalogue.
      db.prepare(R"sql(
          INSERT INTO catalogue_products (catalogue_id, product_id, position, added_at)
          VALUES (?1, ?2, (SELECT COALESCE(MAX(position) + 1, 0) FROM catalogue_products
                           WHERE catalogue_id = ?1), ?3))sql")
          .bind_all(id, product_id, now)
          .run();
      touch(id);
    }
}

// Runs one lookup per id and returns the ids not found in this organization, in the order given.
std::vector<std::string> unknown_catalogues(db::connection& db, const std::string& organization_id,
                                            const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  for (const auto& id : ids) {
    auto st = db.prepare("SELECT 1 FROM catalogues WHERE id = ?1 AND organization_id = ?2");
    st.bind_all(id, organization_id);
    if (!st.step()) out.push_back(id);
  }
  return out;
}

}  // namespace corvel::products
