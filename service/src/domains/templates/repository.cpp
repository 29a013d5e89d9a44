/*
 * Reads and writes rows of message_templates through prepared statements on a db::connection. The
 * two reads select the same column list, and read_template maps one row to a message_template by
 * position, so that list and the reader must stay in step. Variables are stored as JSON text:
 * stored_variables writes the list and variables_of reads it back. list and find filter by
 * organization, insert fills seq from the new rowid, and save matches on id alone.
 */
#include "domains/templates/repository.hpp"

#include <nlohmann/json.hpp>

namespace corvel::templates {
namespace {

// This order gives the indexes read_template uses, with seq at 0 and updated_at at 12, so adding
// or moving a column means changing both.
constexpr const char* columns = R"sql(
  seq, id, organization_id, name, body, variables, category, language, status, is_archived,
  version, created_at, updated_at)sql";

std::vector<std::string> variables_of(const std::string& stored) {
  // With no callback and exceptions off, malformed text yields a discarded value instead of
  // throwing, so a corrupt stored value reads as no variables.
  auto parsed = nlohmann::json::parse(stored, nullptr, false);
  std::vector<std::string> out;
  if (!parsed.is_array()) return out;
  // Entries that are not strings are dropped, so ["a", 3, "b"] reads as a and b.
  for (const auto& v : parsed)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

std::string stored_variables(const std::vector<std::string>& variables) {
  // A vector of strings dumps as a JSON array: {"name", "date"} becomes ["name","date"], the form
  // variables_of accepts.
  return nlohmann::json(variables).dump();
}

message_template read_template(const db::statement& st) {
  message_template t;
  t.seq = st.integer(0);
  t.id = st.text(1);
  t.organization_id = st.text(2);
  t.name = st.text(3);
  t.body = st.text(4);
  t.variables = variables_of(st.text(5));
  t.category = st.text(6);
  t.language = st.text(7);
  t.status = st.text(8);
  t.is_archived = st.integer(9) != 0;
  t.version = st.integer(10);
  t.created_at = st.text(11);
  t.updated_at = st.text(12);
  return t;
}

}  // namespace

std::vector<message_template> list(db::connection& db, const std::string& organization_id,
                                   bool include_archived) {
  // A library holds tens of templates, not thousands: the whole list is one answer.
  auto st = db.prepare(std::string("SELECT ") + columns +
                       " FROM message_templates WHERE organization_id = ?1"
                       " AND (?2 OR is_archived = 0) ORDER BY updated_at DESC, seq DESC");
  // Binding ?2 to true makes the OR hold for every row, so archived rows pass; false keeps only
  // is_archived = 0. Ties on updated_at put the higher seq first.
  st.bind_all(organization_id, include_archived);
  std::vector<message_template> out;
  while (st.step()) out.push_back(read_template(st));
  return out;
}

std::optional<message_template> find(db::connection& db, const std::string& organization_id,
                                     const std::string& id) {
  auto st = db.prepare(std::string("SELECT ") + columns +
                       " FROM message_templates WHERE id = ?1 AND organization_id = ?2");
  st.bind_all(id, organization_id);
  // No row means either an unknown id or an id of another organization, and both give nullopt.
  if (!st.step()) return std::nullopt;
  return read_template(st);
}

void insert(db::connection& db, message_template& t) {
  db.prepare(R"sql(
      INSERT INTO message_templates (id, organization_id, name, body, variables, category,
        language, status, is_archived, version, created_at, updated_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12))sql")
      .bind_all(t.id, t.organization_id, t.name, t.body, stored_variables(t.variables), t.category,
                t.language, t.status, t.is_archived, t.version, t.created_at, t.updated_at)
      .run();
  // This is read right after run on the same connection, so the caller's template gets the rowid
  // that this insert was assigned.
  t.seq = sqlite3_last_insert_rowid(db.raw());
}

void save(db::connection& db, const message_template& t) {
  // The WHERE has no organization check. In routes, the template passed here always comes from
  // require, which looked it up within the caller's organization.
  db.prepare(R"sql(
      UPDATE message_templates SET name = ?2, body = ?3, variables = ?4, category = ?5,
        language = ?6, status = ?7, is_archived = ?8, version = ?9, updated_at = ?10
      WHERE id = ?1)sql")
      .bind_all(t.id, t.name, t.body, stored_variables(t.variables), t.category, t.language,
                t.status, t.is_archived, t.version, t.updated_at)
      .run();
}

}  // namespace corvel::templates
