#pragma once
// The copilot's records: each organization's switches and last provider check, the reply
// drafts it generated, and usage counters per day.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::copilot {

struct organization_settings {
  bool enabled = true;
  bool pii_redaction_enabled = true;
  std::optional<std::string> check_status;  // verified or error; none before the first check
  std::optional<std::string> last_checked_at;
  std::optional<std::string> last_error_summary;
};

struct draft {
  std::string id;
  std::string organization_id;
  std::string conversation_id;
  std::optional<std::string> requested_by_user_id;
  std::string body;
  std::string status;  // pending, used, discarded
  std::string created_at;
  std::optional<std::string> resolved_at;
};

struct usage {
  std::int64_t requests_today = 0;
  std::int64_t drafts_generated = 0;
  std::int64_t drafts_used = 0;
  std::int64_t prompt_tokens = 0;
  std::int64_t completion_tokens = 0;
};

// The stored settings, or the defaults when the organization never changed them.
organization_settings load(db::connection& db, const std::string& organization_id);
void save(db::connection& db, const std::string& organization_id, const organization_settings& s,
          const std::string& now);

std::string organization_name(db::connection& db, const std::string& organization_id);

void insert(db::connection& db, const draft& d);
std::optional<draft> find_draft(db::connection& db, const std::string& organization_id,
                                const std::string& id);
// Newest first; every status when none is given.
std::vector<draft> list_drafts(db::connection& db, const std::string& organization_id,
                               const std::optional<std::string>& status, int limit);
void save_resolution(db::connection& db, const draft& d);

// A message was sent from this draft: when it is a pending draft of the organization for
// this conversation, marks it used, links the message to it and counts it. False (nothing
// written) otherwise.
bool use_draft(db::connection& db, const std::string& organization_id,
               const std::string& conversation_id, const std::string& draft_id,
               const std::string& message_id, std::int64_t now_ms);

// Adds to today's counters (the UTC day of now_ms).
void count_usage(db::connection& db, const std::string& organization_id, std::int64_t now_ms,
                 const usage& more);
usage usage_of(db::connection& db, const std::string& organization_id, std::int64_t now_ms);

}  // namespace corvel::copilot
