#pragma once
// The audit trail. Every change the service makes records one event through record(), inside
// the change's own transaction, so the event and the change commit or roll back together.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "auth/caller.hpp"
#include "db/sqlite.hpp"
#include "util/clock.hpp"

namespace corvel::audit {

enum class severity { info, warning, critical };

struct field_change {
  std::string field;
  nlohmann::json before;
  nlohmann::json after;
};

struct actor {
  std::string user_id;  // empty: the service itself
  std::string display_name;
};

struct event {
  std::string organization_id;
  actor by;
  std::string action;       // dotted lower case: team_member.suspended
  std::string entity_type;  // snake case: team_member
  std::string entity_id;
  std::string entity_label;
  std::string summary;  // one sentence
  std::vector<field_change> changes{};
  nlohmann::json metadata = nlohmann::json::object();
  severity level = severity::info;
};

// The most events one GET /api/v1/audit returns (the newest ones).
inline constexpr int list_cap = 500;

inline actor actor_of(const auth::caller& c) { return {c.user_id, c.display_name}; }

// Keys whose values are never stored: secrets and raw material that may hold them.
bool is_sensitive_key(std::string_view key);

// Appends the event within the open transaction and returns its id. Values under sensitive
// keys (in changes and anywhere in the metadata) are replaced before they are written.
std::string record(db::transaction& tx, std::int64_t now_ms, const event& e);

// Runs a change in one transaction and records the events it returns in that same
// transaction, so the change and its trail commit together or not at all. The change returns
// std::optional<event> (nullopt: it turned out to change nothing, or records nothing by
// design) or a std::vector<event> (one per organization a change touched). Every write of a
// route goes through here.
template <typename Change>
void in_transaction(db::connection& db, const corvel::clock& clock, Change&& change) {
  db::transaction tx(db);
  auto trail = change();
  if constexpr (std::is_same_v<decltype(trail), std::vector<event>>) {
    for (const auto& e : trail) record(tx, clock.now_ms(), e);
  } else {
    static_assert(std::is_same_v<decltype(trail), std::optional<event>>,
                  "a change returns std::optional<audit::event> or std::vector<audit::event>");
    if (trail) record(tx, clock.now_ms(), *trail);
  }
  tx.commit();
}

// An event as it was stored: changes and metadata are the JSON written with it.
struct stored_event {
  std::string id;
  std::optional<std::string> actor_id;
  std::string actor_display_name;
  std::string action;
  std::string entity_type;
  std::string entity_id;
  std::string entity_label;
  std::string summary;
  nlohmann::json changes;
  nlohmann::json metadata;
  std::string severity;
  std::string created_at;
};

// The organization's events, newest first, at most `limit`.
std::vector<stored_event> list(db::connection& db, const std::string& organization_id, int limit);

}  // namespace corvel::audit
