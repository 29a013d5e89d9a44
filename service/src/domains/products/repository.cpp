#include "domains/products/repository.hpp"

#include "util/text.hpp"

namespace corvel::products {
namespace {

constexpr const char* columns = R"sql(
  seq, id, organization_id, name, sku, description, category, unit_price_minor, stock_quantity,
  availability, image_placeholder, version, created_at, updated_at)sql";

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

}  // namespace

page_of_products list(db::connection& db, const std::string& organization_id,
                      const list_query& query) {
  // Values travel as bound parameters: ?1 the organization, ?2 the LIKE pattern or NULL, ?3
  // the availability or NULL. A catalogue is a few hundred rows, so a search compares names
  // within the organization rather than keeping an index of its own.
  const std::string where = R"sql(
    WHERE organization_id = ?1
      AND (?2 IS NULL OR name LIKE ?2 ESCAPE '\' OR sku LIKE ?2 ESCAPE '\')
      AND (?3 IS NULL OR availability = ?3))sql";
  const auto search = text::trim(query.search);
  const std::optional<std::string> pattern =
      search.empty() ? std::nullopt : std::optional(text::like_contains(search));

  page_of_products out;
  auto count = db.prepare("SELECT COUNT(*) FROM products" + where);
  count.bind_all(organization_id, pattern, query.availability);
  if (count.step()) out.total = count.integer(0);
  if (out.total == 0 || query.page.offset() >= out.total) return out;

  auto st = db.prepare(std::string("SELECT ") + columns + " FROM products" + where +
                       " ORDER BY name COLLATE NOCASE, seq LIMIT ?4 OFFSET ?5");
  st.bind_all(organization_id, pattern, query.availability, query.page.page_size,
              query.page.offset());
  while (st.step()) out.items.push_back(read_product(st));
  return out;
}

std::optional<product> find(db::connection& db, const std::string& organization_id,
                            const std::string& id) {
  auto st = db.prepare(std::string("SELECT ") + columns +
                       " FROM products WHERE id = ?1 AND organization_id = ?2");
  st.bind_all(id, organization_id);
  if (!st.step()) return std::nullopt;
  return read_product(st);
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
  p.seq = sqlite3_last_insert_rowid(db.raw());
}

}  // namespace corvel::products
