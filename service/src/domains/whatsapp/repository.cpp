/*
 * Reads and writes connections, provider templates and consents in SQLite through prepared
 * statements with numbered parameters. One column list serves every connection SELECT and the
 * INSERT, and read_connection reads by position in that same order, so the three must change
 * together. Lookups that take an organization id filter on it, while find_by_phone_number_id
 * matches across organizations. Replacing templates is a delete followed by inserts; a caller that
 * needs all-or-nothing must run it inside a transaction.
 */
#include "domains/whatsapp/repository.hpp"

#include <nlohmann/json.hpp>

namespace corvel::whatsapp {
namespace {

// Position matters: index 0–20 in read_connection and ?1–?21 in insert follow this order. seq is
// not listed, so insert never sets it, although list and sending_connection sort on it.
constexpr const char* columns = R"sql(
  id, organization_id, display_name, environment, waba_id, phone_number_id, phone_number,
  status, sealed_access_token, verified_business_name, verified_at, subscription_status,
  subscribed_at, activated_at, last_error_code, last_error_detail, templates_synced_at,
  idempotency_key, request_fingerprint, created_at, updated_at)sql";

// Columns that may be NULL go through optional_text and become nullopt; the rest are read with
// text.
connection read_connection(const db::statement& st) {
  connection c;
  c.id = st.text(0);
  c.organization_id = st.text(1);
  c.display_name = st.text(2);
  c.environment = st.text(3);
  c.waba_id = st.optional_text(4);
  c.phone_number_id = st.optional_text(5);
  c.phone_number = st.optional_text(6);
  c.status = st.text(7);
  c.sealed_access_token = st.optional_text(8);
  c.verified_business_name = st.optional_text(9);
  c.verified_at = st.optional_text(10);
  c.subscription_status = st.optional_text(11);
  c.subscribed_at = st.optional_text(12);
  c.activated_at = st.optional_text(13);
  c.last_error_code = st.optional_text(14);
  c.last_error_detail = st.optional_text(15);
  c.templates_synced_at = st.optional_text(16);
  c.idempotency_key = st.optional_text(17);
  c.request_fingerprint = st.optional_text(18);
  c.created_at = st.text(19);
  c.updated_at = st.text(20);
  return c;
}

// Only the first row is read; any further rows are ignored.
std::optional<connection> one(db::statement& st) {
  if (!st.step()) return std::nullopt;
  return read_connection(st);
}

}  // namespace

// Rows with the same created_at are ordered by seq, also descending.
std::vector<connection> list(db::connection& db, const std::string& organization_id) {
  auto st = db.prepare(std::string("SELECT ") + columns +
                       " FROM whatsapp_connections WHERE organization_id = ?1"
                       " ORDER BY created_at DESC, seq DESC");
  st.bind_all(organization_id);
  std::vector<connection> out;
  while (st.step()) out.push_back(read_connection(st));
  return out;
}

// Both the id and the organization must match, so another organization's id returns nullopt just
// as an unknown one does.
std::optional<connection> find(db::connection& db, const std::string& organization_id,
                               const std::string& id) {
  auto st = db.prepare(std::string("SELECT ") + columns +
                       " FROM whatsapp_connections WHERE id = ?1 AND organization_id = ?2");
  st.bind_all(id, organization_id);
  return one(st);
}

// Scoped to the organization: the same key in two organizations finds two different rows.
std::optional<connection> find_by_idempotency_key(db::connection& db,
                                                  const std::string& organization_id,
                                                  const std::string& key) {
  auto st = db.prepare(std::string("SELECT ") + columns +
                       " FROM whatsapp_connections"
                       " WHERE organization_id = ?1 AND idempotency_key = ?2");
  st.bind_all(organization_id, key);
  return one(st);
}

// No organization filter, since the caller starts from the provider's id alone.
std::optional<connection> find_by_phone_number_id(db::connection& db,
                                                  const std::string& phone_number_id) {
  auto st = db.prepare(std::string("SELECT ") + columns +
                       " FROM whatsapp_connections WHERE phone_number_id = ?1");
  st.bind_all(phone_number_id);
  return one(st);
}

// The status must be exactly 'active', and the token and phone number id must be present. The
// oldest match wins, with seq breaking ties, and LIMIT 1 returns at most one.
std::optional<connection> sending_connection(db::connection& db,
                                             const std::string& organization_id) {
  auto st = db.prepare(std::string("SELECT ") + columns +
                       " FROM whatsapp_connections WHERE organization_id = ?1"
                       " AND status = 'active' AND sealed_access_token IS NOT NULL"
                       " AND phone_number_id IS NOT NULL ORDER BY created_at, seq LIMIT 1");
  st.bind_all(organization_id);
  return one(st);
}

// The bind order is the column order, 21 values for ?1–?21.
void insert(db::connection& db, const connection& c) {
  auto st = db.prepare(std::string("INSERT INTO whatsapp_connections (") + columns +
                       ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                       "?15, ?16, ?17, ?18, ?19, ?20, ?21)");
  st.bind_all(c.id, c.organization_id, c.display_name, c.environment, c.waba_id, c.phone_number_id,
              c.phone_number, c.status, c.sealed_access_token, c.verified_business_name,
              c.verified_at, c.subscription_status, c.subscribed_at, c.activated_at,
              c.last_error_code, c.last_error_detail, c.templates_synced_at, c.idempotency_key,
              c.request_fingerprint, c.created_at, c.updated_at);
  st.run();
}

// organization_id, environment, idempotency_key, request_fingerprint and created_at are never
// updated; they keep their inserted values. The WHERE has no organization check, so the caller
// must have loaded c through a scoped lookup. An unknown id updates no rows.
void save(db::connection& db, const connection& c) {
  auto st = db.prepare(
      "UPDATE whatsapp_connections SET display_name = ?2, waba_id = ?3, phone_number_id = ?4,"
      " phone_number = ?5, status = ?6, sealed_access_token = ?7, verified_business_name = ?8,"
      " verified_at = ?9, subscription_status = ?10, subscribed_at = ?11, activated_at = ?12,"
      " last_error_code = ?13, last_error_detail = ?14, templates_synced_at = ?15,"
      " updated_at = ?16 WHERE id = ?1");
  st.bind_all(c.id, c.display_name, c.waba_id, c.phone_number_id, c.phone_number, c.status,
              c.sealed_access_token, c.verified_business_name, c.verified_at, c.subscription_status,
              c.subscribed_at, c.activated_at, c.last_error_code, c.last_error_detail,
              c.templates_synced_at, c.updated_at);
  st.run();
}

// Deletes by id only, with no organization check; only the connection row is deleted here.
void remove(db::connection& db, const std::string& id) {
  auto st = db.prepare("DELETE FROM whatsapp_connections WHERE id = ?1");
  st.bind_all(id);
  st.run();
}

// ?2 is a bool. When false, NOT ?2 is true and every row returns; when true, only rows with
// supported = 1 return.
std::vector<provider_template> templates_of(db::connection& db, const std::string& connection_id,
                                            bool supported_only) {
  auto st = db.prepare(
      "SELECT id, organization_id, connection_id, provider_template_id, name, language, category,"
      " status, body_text, variable_schema, required_media_type, supported, synced_at"
      " FROM whatsapp_provider_templates WHERE connection_id = ?1 AND (NOT ?2 OR supported = 1)"
      " ORDER BY name, language");
  st.bind_all(connection_id, supported_only);
  std::vector<provider_template> out;
  while (st.step()) {
    provider_template t;
    t.id = st.text(0);
    t.organization_id = st.text(1);
    t.connection_id = st.text(2);
    t.provider_template_id = st.text(3);
    t.name = st.text(4);
    t.language = st.text(5);
    t.category = st.text(6);
    t.status = st.text(7);
    t.body_text = st.text(8);
    // With exceptions off, malformed stored text yields a discarded value rather than a throw, so
    // the schema stays empty. Non-string elements are skipped.
    const auto keys = nlohmann::json::parse(st.text(9), nullptr, false);
    if (keys.is_array())
      for (const auto& k : keys)
        if (k.is_string()) t.variable_schema.push_back(k.get<std::string>());
    t.required_media_type = st.optional_text(10);
    // Any nonzero integer counts as supported.
    t.supported = st.integer(11) != 0;
    t.synced_at = st.text(12);
    out.push_back(std::move(t));
  }
  return out;
}

// The connection_id argument is bound in place of each item's own connection_id. An empty items
// vector just clears the connection's templates.
void replace_templates(db::connection& db, const std::string& connection_id,
                       const std::vector<provider_template>& items) {
  auto clear = db.prepare("DELETE FROM whatsapp_provider_templates WHERE connection_id = ?1");
  clear.bind_all(connection_id);
  clear.run();
  for (const auto& t : items) {
    // The provider lists a name and language once; a repeat in its answer keeps the first.
    auto st = db.prepare(
        "INSERT OR IGNORE INTO whatsapp_provider_templates (id, organization_id, connection_id,"
        " provider_template_id, name, language, category, status, body_text, variable_schema,"
        " required_media_type, supported, synced_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    // The placeholder keys are stored as JSON array text, which templates_of parses back.
    st.bind_all(t.id, t.organization_id, connection_id, t.provider_template_id, t.name, t.language,
                t.category, t.status, t.body_text, nlohmann::json(t.variable_schema).dump(),
                t.required_media_type, t.supported, t.synced_at);
    st.run();
  }
}

std::optional<consent> find_consent(db::connection& db, const std::string& customer_id,
                                    const std::string& purpose) {
  auto st = db.prepare(
      "SELECT customer_id, purpose, status, source, recorded_at FROM whatsapp_consents"
      " WHERE customer_id = ?1 AND purpose = ?2");
  st.bind_all(customer_id, purpose);
  if (!st.step()) return std::nullopt;
  // Fields are passed in consent's member order, which matches the SELECT's column order.
  return consent{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4)};
}

// An upsert on (customer_id, purpose). A later save replaces status, source, recorder and time,
// but organization_id keeps the value from the first insert because it is not in the update set.
void save_consent(db::connection& db, const std::string& organization_id, const consent& c,
                  const std::optional<std::string>& recorded_by_user_id) {
  auto st = db.prepare(
      "INSERT INTO whatsapp_consents (organization_id, customer_id, purpose, status, source,"
      " recorded_by_user_id, recorded_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
      " ON CONFLICT (customer_id, purpose) DO UPDATE SET status = excluded.status,"
      " source = excluded.source, recorded_by_user_id = excluded.recorded_by_user_id,"
      " recorded_at = excluded.recorded_at");
  st.bind_all(organization_id, c.customer_id, c.purpose, c.status, c.source, recorded_by_user_id,
              c.recorded_at);
  st.run();
}

}  // namespace corvel::whatsapp
