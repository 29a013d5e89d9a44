#pragma once
// The audit trail. Every change the service makes records one event through record(), inside
// the change's own transaction, so the event and the change commit or roll back together.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "auth/caller.hpp"
#include "db/sqlite.hpp"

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

// The organization's events, newest first, at most `limit`.
nlohmann::json list(db::connection& db, const std::string& organization_id, int limit);

}  // namespace corvel::audit
