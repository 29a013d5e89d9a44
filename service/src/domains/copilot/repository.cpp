/*
 * Stores and reads, in SQLite, each organization's copilot settings, its reply drafts and its
 * daily usage counters. Settings and usage are written by upsert, so callers need not know whether
 * a row exists. Drafts share one column list, so the SELECT order matches the positions read_draft
 * reads. use_draft chains three writes: the draft's status, the message link and a usage count.
 * The last two run only when the first changed a row. Usage rows are keyed by the date part of
 * iso_time_ms(now_ms).
 */
#include "domains/copilot/repository.hpp"

#include "util/clock.hpp"

namespace corvel::copilot {
namespace {

// insert binds and read_draft reads by position in this order, so all three must change together.
constexpr const char* draft_columns =
    "id, organization_id, conversation_id, requested_by_user_id, body, status, created_at, "
    "resolved_at";

draft read_draft(const db::statement& st) {
  return {st.text(0), st.text(1), st.text(2), st.optional_text(3),
          st.text(4), st.text(5), st.text(6), st.optional_text(7)};
}

// The first ten characters of the ISO time, the YYYY-MM-DD date, key each usage row.
std::string day_of(std::int64_t now_ms) { return iso_time_ms(now_ms).substr(0, 10); }

}  // namespace

organization_settings load(db::connection& db, const std::string& organization_id) {
  auto st = db.prepare(
      "SELECT enabled, pii_redaction_enabled, check_status, last_checked_at, last_error_summary "
      "FROM copilot_settings WHERE organization_id = ?1");
  st.bind_all(organization_id);
  organization_settings s;
  // With no row yet, the struct's defaults apply: enabled and redaction on, no check recorded.
  if (!st.step()) return s;
  s.enabled = st.integer(0) != 0;
  s.pii_redaction_enabled = st.integer(1) != 0;
  s.check_status = st.optional_text(2);
  s.last_checked_at = st.optional_text(3);
  s.last_error_summary = st.optional_text(4);
  return s;
}

void save(db::connection& db, const std::string& organization_id, const organization_settings& s,
          const std::string& now) {
  // One row per organization. An update overwrites every column, so s must be the complete
  // settings, as the route handlers get from load before editing.
  db.prepare(R"sql(
      INSERT INTO copilot_settings (organization_id, enabled, pii_redaction_enabled, check_status,
                                    last_checked_at, last_error_summary, updated_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)
      ON CONFLICT (organization_id) DO UPDATE SET
        enabled = excluded.enabled, pii_redaction_enabled = excluded.pii_redaction_enabled,
        check_status = excluded.check_status, last_checked_at = excluded.last_checked_at,
        last_error_summary = excluded.last_error_summary, updated_at = excluded.updated_at)sql")
      .bind_all(organization_id, s.enabled, s.pii_redaction_enabled, s.check_status,
                s.last_checked_at, s.last_error_summary, now)
      .run();
}

std::string organization_name(db::connection& db, const std::string& organization_id) {
  auto st = db.prepare("SELECT name FROM organizations WHERE id = ?1");
  st.bind_all(organization_id);
  // Empty when the organization has no row.
  return st.step() ? st.text(0) : std::string();
}

void insert(db::connection& db, const draft& d) {
  db.prepare("INSERT INTO copilot_drafts (" + std::string(draft_columns) +
             ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .bind_all(d.id, d.organization_id, d.conversation_id, d.requested_by_user_id, d.body,
                d.status, d.created_at, d.resolved_at)
      .run();
}

std::optional<draft> find_draft(db::connection& db, const std::string& organization_id,
                                const std::string& id) {
  auto st = db.prepare("SELECT " + std::string(draft_columns) +
                       " FROM copilot_drafts WHERE organization_id = ?1 AND id = ?2");
  st.bind_all(organization_id, id);
  if (!st.step()) return std::nullopt;
  return read_draft(st);
}

std::vector<draft> list_drafts(db::connection& db, const std::string& organization_id,
                               const std::optional<std::string>& status, int limit) {
  // "?2 IS NULL" lets one statement serve both the filtered and the unfiltered list. seq breaks
  // ties between drafts with the same created_at.
  auto st = db.prepare("SELECT " + std::string(draft_columns) +
                       " FROM copilot_drafts WHERE organization_id = ?1 AND (?2 IS NULL OR "
                       "status = ?2) ORDER BY created_at DESC, seq DESC LIMIT ?3");
  st.bind_all(organization_id, status, limit);
  std::vector<draft> out;
  while (st.step()) out.push_back(read_draft(st));
  return out;
}

void save_resolution(db::connection& db, const draft& d) {
  // Matches by id alone, so the caller must already have found the draft within its organization,
  // as resolve_draft does with find_draft.
  db.prepare("UPDATE copilot_drafts SET status = ?2, resolved_at = ?3 WHERE id = ?1")
      .bind_all(d.id, d.status, d.resolved_at)
      .run();
}

bool use_draft(db::connection& db, const std::string& organization_id,
               const std::string& conversation_id, const std::string& draft_id,
               const std::string& message_id, std::int64_t now_ms) {
  // "status = 'pending'" makes this a compare-and-set. A draft already used or discarded, or
  // belonging to another organization or conversation, changes no row.
  db.prepare(
        "UPDATE copilot_drafts SET status = 'used', resolved_at = ?4 WHERE id = ?1 AND "
        "organization_id = ?2 AND conversation_id = ?3 AND status = 'pending'")
      .bind_all(draft_id, organization_id, conversation_id, iso_time_ms(now_ms))
      .run();
  // changes() reports the rows touched by the UPDATE just run, so 0 means the draft did not
  // qualify.
  if (db.changes() == 0) return false;
  db.prepare("UPDATE messages SET ai_draft_id = ?2 WHERE id = ?1")
      .bind_all(message_id, draft_id)
      .run();
  // One draft used, counted on the day of now_ms.
  count_usage(db, organization_id, now_ms, {.drafts_used = 1});
  return true;
}

void count_usage(db::connection& db, const std::string& organization_id, std::int64_t now_ms,
                 const usage& more) {
  // Adds to the organization's row for the day, or creates it with these amounts on the day's
  // first count. Example: requests 3 with 1 more gives 4.
  db.prepare(R"sql(
      INSERT INTO copilot_usage (organization_id, day, requests, drafts_generated, drafts_used,
                                 prompt_tokens, completion_tokens)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)
      ON CONFLICT (organization_id, day) DO UPDATE SET
        requests = requests + excluded.requests,
        drafts_generated = drafts_generated + excluded.drafts_generated,
        drafts_used = drafts_used + excluded.drafts_used,
        prompt_tokens = prompt_tokens + excluded.prompt_tokens,
        completion_tokens = completion_tokens + excluded.completion_tokens)sql")
      .bind_all(organization_id, day_of(now_ms), more.requests_today, more.drafts_generated,
                more.drafts_used, more.prompt_tokens, more.completion_tokens)
      .run();
}

usage usage_of(db::connection& db, const std::string& organization_id, std::int64_t now_ms) {
  // Only requests is limited to today. Drafts and tokens are summed over every day recorded, so
  // they are totals since the organization's first count.
  auto st = db.prepare(R"sql(
      SELECT coalesce(sum(CASE WHEN day = ?2 THEN requests END), 0), coalesce(sum(drafts_generated), 0),
             coalesce(sum(drafts_used), 0), coalesce(sum(prompt_tokens), 0),
             coalesce(sum(completion_tokens), 0)
      FROM copilot_usage WHERE organization_id = ?1)sql");
  st.bind_all(organization_id, day_of(now_ms));
  // An aggregate over no rows still yields one row, and coalesce turns its nulls into 0, so step
  // always has a row to read.
  st.step();
  return {st.integer(0), st.integer(1), st.integer(2), st.integer(3), st.integer(4)};
}

}  // namespace corvel::copilot
