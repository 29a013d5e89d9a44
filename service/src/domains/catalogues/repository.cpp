/*
 * Reads and writes catalogue rows and their catalogue_products membership rows through prepared
 * SQLite statements on a connection the caller supplies. list and find build catalogue values from
 * one shared column list. list attaches only member ids, while find also joins each member's
 * product row. insert and save touch only the catalogue row, and set_members is the only writer of
 * membership, so callers run them together. list, find and unknown_products filter by
 * organization; the writes go by catalogue id.
 */
#include "domains/catalogues/repository.hpp"

#include <algorithm>
#include <map>

#include "util/text.hpp"

namespace corvel::catalogues {
namespace {

// The column order here is the index order read_catalogue reads, 0 to 8, so the two must change
// together.
constexpr const char* columns =
    "seq, id, organization_id, name, description, status, version, created_at, updated_at";

catalogue read_catalogue(const db::statement& st) {
  catalogue c;
  c.seq = st.integer(0);
  c.id = st.text(1);
  c.organization_id = st.text(2);
  c.name = st.text(3);
  c.description = st.text(4);
  c.status = st.text(5);
  c.version = st.integer(6);
  c.created_at = st.text(7);
  c.updated_at = st.text(8);
  return c;
}

}  // namespace

std::vector<catalogue> list(db::connection& db, const std::string& organization_id,
                            const list_query& query) {
  // An organization keeps a handful of catalogues: the search compares them one by one.
  const auto search = text::trim(query.search);
  // An empty or all-space search binds NULL, which the ?2 IS NULL test turns into no filter;
  // otherwise the like_contains pattern is matched with backslash as the escape character.
  const std::optional<std::string> pattern =
      search.empty() ? std::nullopt : std::optional(text::like_contains(search));
  std::vector<catalogue> out;
  // Maps a catalogue id to its index in out, so the member query below can attach product ids
  // without one query per catalogue.
  std::map<std::string, std::size_t> at;
  {
    auto st = db.prepare(std::string("SELECT ") + columns + R"sql(
        FROM catalogues WHERE organization_id = ?1
          AND (?2 IS NULL OR name LIKE ?2 ESCAPE '\' OR description LIKE ?2 ESCAPE '\')
          AND (?3 IS NULL OR status = ?3)
        ORDER BY name COLLATE NOCASE, seq)sql");
    st.bind_all(organization_id, pattern, query.status);
    while (st.step()) {
      at[st.text(1)] = out.size();
      out.push_back(read_catalogue(st));
    }
  }
  // One query loads the members of all the organization's catalogues, ordered by position within
  // each; rows for catalogues the filters dropped find no entry in at and are skipped.
  auto members = db.prepare(R"sql(
      SELECT cp.catalogue_id, cp.product_id FROM catalogue_products cp
        JOIN catalogues c ON c.id = cp.catalogue_id
      WHERE c.organization_id = ?1 ORDER BY cp.catalogue_id, cp.position)sql");
  members.bind_all(organization_id);
  while (members.step()) {
    const auto found = at.find(members.text(0));
    if (found != at.end()) out[found->second].product_ids.push_back(members.text(1));
  }
  return out;
}

std::optional<catalogue> find(db::connection& db, const std::string& organization_id,
                              const std::string& id) {
  std::optional<catalogue> out;
  {
    auto st = db.prepare(std::string("SELECT ") + columns +
                         " FROM catalogues WHERE id = ?1 AND organization_id = ?2");
    st.bind_all(id, organization_id);
    // No row means the id is unknown or belongs to another organization, and both give nullopt.
    if (!st.step()) return std::nullopt;
    out = read_catalogue(st);
  }
  // The inner join drops members whose product row is gone; product_ids and products are filled
  // from the same rows, so they share one order.
  auto st = db.prepare(R"sql(
      SELECT cp.product_id, cp.position, p.name, p.sku, p.unit_price_minor, p.stock_quantity,
        p.availability, p.image_placeholder
      FROM catalogue_products cp JOIN products p ON p.id = cp.product_id
      WHERE cp.catalogue_id = ?1 ORDER BY cp.position)sql");
  st.bind_all(id);
  while (st.step()) {
    member m;
    m.product_id = st.text(0);
    m.position = st.integer(1);
    m.name = st.text(2);
    m.sku = st.optional_text(3);
    m.unit_price_minor = st.integer(4);
    m.stock_quantity = st.integer(5);
    m.availability = st.text(6);
    m.image_placeholder = st.text(7);
    out->product_ids.push_back(m.product_id);
    out->products.push_back(std::move(m));
  }
  return out;
}

void insert(db::connection& db, catalogue& c) {
  db.prepare(R"sql(
      INSERT INTO catalogues (id, organization_id, name, description, status, version,
        created_at, updated_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql")
      .bind_all(c.id, c.organization_id, c.name, c.description, c.status, c.version, c.created_at,
                c.updated_at)
      .run();
  // seq is the rowid SQLite gave the insert that just ran on this connection, read before any
  // other insert can run on it.
  c.seq = sqlite3_last_insert_rowid(db.raw());
}

void save(db::connection& db, const catalogue& c) {
  db.prepare(R"sql(
      UPDATE catalogues SET name = ?2, description = ?3, status = ?4, version = ?5,
        updated_at = ?6
      WHERE id = ?1)sql")
      .bind_all(c.id, c.name, c.description, c.status, c.version, c.updated_at)
      .run();
}

void set_members(db::connection& db, const std::string& catalogue_id,
                 const std::vector<std::string>& product_ids, const std::string& now) {
  std::vector<std::string> held;
  {
    auto st = db.prepare("SELECT product_id FROM catalogue_products WHERE catalogue_id = ?1");
    st.bind_all(catalogue_id);
    while (st.step()) held.push_back(st.text(0));
  }
  // Members missing from the new list are deleted first. The upsert below then inserts new ones
  // and rewrites only the position of kept ones, so their added_at stays as first written.
  for (const auto& id : held)
    if (std::find(product_ids.begin(), product_ids.end(), id) == product_ids.end())
      db.prepare("DELETE FROM catalogue_products WHERE catalogue_id = ?1 AND product_id = ?2")
          .bind_all(catalogue_id, id)
          .run();
  // Positions are the list indexes from 0: [p7, p2] gives p7 position 0 and p2 position 1,
  // whatever they held before.
  for (std::size_t i = 0; i < product_ids.size(); ++i)
    db.prepare(R"sql(
        INSERT INTO catalogue_products (catalogue_id, product_id, position, added_at)
        VALUES (?1, ?2, ?3, ?4)
        ON CONFLICT (catalogue_id, product_id) DO UPDATE SET position = excluded.position)sql")
        .bind_all(catalogue_id, product_ids[i], static_cast<std::int64_t>(i), now)
        .run();
}

std::vector<std::string> unknown_products(db::connection& db, const std::string& organization_id,
                                          const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  // Runs one lookup per id. An empty list gives an empty answer, and an unknown id given twice
  // appears twice.
  for (const auto& id : ids) {
    auto st = db.prepare("SELECT 1 FROM products WHERE id = ?1 AND organization_id = ?2");
    st.bind_all(id, organization_id);
    if (!st.step()) out.push_back(id);
  }
  return out;
}

}  // namespace corvel::catalogues
