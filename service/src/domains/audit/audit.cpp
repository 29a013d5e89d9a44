/*
 * Writes and reads the audit trail. record() redacts values under sensitive keys in changes and,
 * recursively, in metadata, serializes both as JSON and inserts the row through the caller's
 * transaction. list() reads an organization's newest rows back, parsing the stored JSON.
 */
#include "domains/audit/audit.hpp"

#include <array>

#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::audit {
namespace {

using nlohmann::json;

constexpr const char* redacted = "[redacted]";

const char* severity_text(severity s) {
  switch (s) {
    case severity::warning:
      return "warning";
    case severity::critical:
      return "critical";
    case severity::info:
      break;
  }
  // info, and any value outside the switch, is written as "info", which the table's CHECK accepts.
  return "info";
}

// Walks objects and arrays at any depth; a value whose key matches is replaced whole, including
// any object or array beneath it.
void scrub(json& value) {
  if (value.is_object()) {
    for (auto& [key, inner] : value.items()) {
      if (is_sensitive_key(key))
        inner = redacted;
      else
        scrub(inner);
    }
  } else if (value.is_array()) {
    for (auto& inner : value) scrub(inner);
  }
}

}  // namespace

// Matching is by substring of the lowered key, so "api_key", "stacked" and "monkey" all count as
// sensitive.
bool is_sensitive_key(std::string_view key) {
  static constexpr std::array<std::string_view, 11> parts{
      "token", "secret", "password", "credential", "authorization", "cookie",
      "jwt",   "key",    "payload",  "stack",      "trace"};
  const auto lowered = text::lower(key);
  for (auto part : parts)
    if (lowered.find(part) != std::string::npos) return true;
  return false;
}

std::string record(db::transaction& tx, std::int64_t now_ms, const event& e) {
  json changes = json::array();
  for (const auto& c : e.changes) {
    json before = c.before, after = c.after;
    // A sensitive field name redacts the whole value but keeps null as null, so the trail still
    // shows that a secret was set or cleared: before null, after "abc" becomes before null, after
    // "[redacted]".
    if (is_sensitive_key(c.field)) {
      before = before.is_null() ? json() : json(redacted);
      after = after.is_null() ? json() : json(redacted);
    } else {
      scrub(before);
      scrub(after);
    }
    changes.push_back(
        {{"field", c.field}, {"before", std::move(before)}, {"after", std::move(after)}});
  }
  // Metadata that is not an object is stored as {}, matching the column's default.
  json metadata = e.metadata.is_object() ? e.metadata : json::object();
  scrub(metadata);

  const auto id = ids::random_id();
  const auto dump = [](const json& j) {
    // The replace handler turns invalid UTF-8 into U+FFFD instead of throwing, so a bad byte in a
    // value cannot abort the change being recorded.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
  };
  // An empty user_id is stored as a NULL actor_id, and an empty display name falls back to a fixed
  // service name.
  tx.db()
      .prepare(R"sql(
        INSERT INTO audit_events (id, organization_id, actor_id, actor_display_name, action,
          entity_type, entity_id, entity_label, summary, changes, metadata, severity, created_at)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13))sql")
      .bind_all(id, e.organization_id,
                e.by.user_id.empty() ? std::optional<std::string>() : std::optional(e.by.user_id),
                e.by.display_name.empty() ? std::string("Corvel CRM") : e.by.display_name, e.action,
                e.entity_type, e.entity_id, e.entity_label, e.summary, dump(changes),
                dump(metadata), severity_text(e.level), iso_time_ms(now_ms))
      .run();
  return id;
}

std::vector<stored_event> list(db::connection& db, const std::string& organization_id, int limit) {
  auto st = db.prepare(R"sql(
    SELECT id, actor_id, actor_display_name, action, entity_type, entity_id, entity_label,
           summary, changes, metadata, severity, created_at
    FROM audit_events WHERE organization_id = ?1
    ORDER BY created_at DESC, rowid DESC LIMIT ?2)sql");
  st.bind_all(organization_id, limit);
  std::vector<stored_event> out;
  while (st.step()) {
    auto parsed = [&](int column, json fallback) {
      // Parsing without exceptions marks bad JSON as discarded, and the column's fallback ([] or
      // {}) is returned instead.
      auto value = json::parse(st.text(column), nullptr, false);
      return value.is_discarded() ? fallback : value;
    };
    out.push_back({.id = st.text(0),
                   .actor_id = st.is_null(1) ? std::nullopt : std::optional(st.text(1)),
                   .actor_display_name = st.text(2),
                   .action = st.text(3),
                   .entity_type = st.text(4),
                   .entity_id = st.text(5),
                   .entity_label = st.text(6),
                   .summary = st.text(7),
                   .changes = parsed(8, json::array()),
                   .metadata = parsed(9, json::object()),
                   .severity = st.text(10),
                   .created_at = st.text(11)});
  }
  return out;
}

}  // namespace corvel::audit
