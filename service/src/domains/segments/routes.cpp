/*
 * Serves CRUD endpoints for customer segments, plus an estimate endpoint that counts matches for
 * unsaved rules. A segment row stores its rules as JSON text. read_segment parses that text back,
 * and every response recomputes estimated_count through count_matching at request time. Writes run
 * inside audit::in_transaction, whose lambda returns the audit event for the change or
 * std::nullopt when nothing changed. Lookups go through require, which scopes them to the caller's
 * organization.
 */
#include "domains/segments/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/segments/rules.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::segments {

using nlohmann::json;

namespace {

const std::string stale_version =
    "This record was modified by another user. Reload the page and try again.";

constexpr std::size_t max_name = 120;
constexpr std::size_t max_description = 1000;

struct segment {
  std::string id;
  std::string organization_id;
  std::string name;
  std::string description;
  std::vector<rule> rules;
  std::int64_t version = 1;
  std::string created_at;
  std::string updated_at;
};

// The column order must match the indexes read_segment uses, 0 to 7.
constexpr const char* columns =
    "id, organization_id, name, description, rules, version, created_at, updated_at";

// Parsing with exceptions disabled turns unreadable rules text into a discarded value.
// rules_from_json turns that non-array into an empty rule list instead of failing the request.
segment read_segment(const db::statement& st) {
  return {.id = st.text(0),
          .organization_id = st.text(1),
          .name = st.text(2),
          .description = st.text(3),
          .rules = rules_from_json(json::parse(st.text(4), nullptr, false)),
          .version = st.integer(5),
          .created_at = st.text(6),
          .updated_at = st.text(7)};
}

// Filtering on organization_id as well as id means another organization's segment is not found
// here.
std::optional<segment> find(db::connection& db, const std::string& organization_id,
                            const std::string& id) {
  auto st = db.prepare("SELECT " + std::string(columns) +
                       " FROM segments WHERE id = ?1 AND organization_id = ?2");
  st.bind_all(id, organization_id);
  if (!st.step()) return std::nullopt;
  return read_segment(st);
}

segment require(db::connection& db, const http::context& ctx) {
  auto s = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!s) throw http::not_found("Segment not found");
  return *s;
}

// Runs one COUNT query per call against the live customers table, so the estimate reflects the
// customers at the time of the request, not when the segment was saved.
json to_json(db::connection& db, const segment& s, std::int64_t now_ms) {
  return {{"id", s.id},
          {"name", s.name},
          {"description", s.description},
          {"rules", rules_json(s.rules)},
          {"estimated_count", count_matching(db, s.organization_id, s.rules, now_ms)},
          {"version", s.version},
          {"created_at", s.created_at},
          {"updated_at", s.updated_at}};
}

// No level is set, so the event keeps the event type's default level; delete_segment raises it to
// warning.
audit::event segment_event(const http::context& ctx, const segment& s, std::string action,
                           std::string summary) {
  return {.organization_id = s.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "segment",
          .entity_id = s.id,
          .entity_label = s.name,
          .summary = std::move(summary)};
}

// A missing description is stored as an empty string.
std::string read_description(const http::body& body) {
  return body.optional_text("description", {.max = max_description, .multiline = true})
      .value_or("");
}

// Newest first; seq breaks ties between segments created in the same millisecond. All rows are
// read before to_json runs its counting query on the same connection. total counts every segment,
// with no paging.
void list_segments(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  const auto now = ctx.app.clock.now_ms();
  auto items = json::array();
  auto st = db->prepare("SELECT " + std::string(columns) +
                        " FROM segments WHERE organization_id = ?1"
                        " ORDER BY created_at DESC, seq DESC");
  st.bind_all(ctx.caller().organization_id);
  std::vector<segment> all;
  while (st.step()) all.push_back(read_segment(st));
  for (const auto& s : all) items.push_back(to_json(*db, s, now));
  ctx.send({{"items", items}, {"total", all.size()}});
}

// Nothing is stored. The rules are validated by read_rules, and only segments.view is needed.
void estimate(http::context& ctx) {
  const auto rules = read_rules(ctx.body());
  auto db = ctx.app.db.acquire();
  ctx.send({{"estimated_count",
             count_matching(*db, ctx.caller().organization_id, rules, ctx.app.clock.now_ms())}});
}

// Unlike the description, the name is read with text, so a missing name fails the request.
void create_segment(http::context& ctx) {
  const auto body = ctx.body();
  segment s;
  s.organization_id = ctx.caller().organization_id;
  s.name = body.text("name", {.max = max_name});
  s.description = read_description(body);
  s.rules = read_rules(body);
  s.id = ids::random_id();
  s.created_at = s.updated_at = iso_time_ms(ctx.app.clock.now_ms());

  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // The version is written as literal 1, matching the struct default that the 201 response
    // reports without re-reading the row.
    db->prepare(R"sql(
        INSERT INTO segments (id, organization_id, name, description, rules, version,
          created_by_user_id, created_at, updated_at)
        VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7, ?8))sql")
        .bind_all(s.id, s.organization_id, s.name, s.description, rules_json(s.rules).dump(),
                  ctx.caller().user_id, s.created_at, s.updated_at)
        .run();
    auto e = segment_event(ctx, s, "segment.created",
                           ctx.caller().display_name + " created the segment \"" + s.name + "\".");
    e.metadata = {{"rule_count", s.rules.size()}};
    return e;
  });
  ctx.send(to_json(*db, s, ctx.app.clock.now_ms()), 201);
}

// Fields outside the four listed are refused, so read-only columns such as version cannot be set
// from the body.
void update_segment(http::context& ctx) {
  const auto body = ctx.body();
  for (const auto& field : body.fields())
    if (field != "name" && field != "description" && field != "rules" &&
        field != "expected_version")
      throw http::invalid_field(field, "cannot be changed through this call");
  const auto name =
      body.has("name") ? std::optional(body.text("name", {.max = max_name})) : std::nullopt;
  const auto description =
      body.has("description") ? std::optional(read_description(body)) : std::nullopt;
  const auto rules = body.has("rules") ? std::optional(read_rules(body)) : std::nullopt;
  // Versions count from 1: 0 stands for "not given".
  const std::int64_t expected =
      body.given("expected_version") ? body.number("expected_version", 1, INT64_MAX) : 0;

  auto db = ctx.app.db.acquire();
  segment answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = require(*db, ctx);
    if (expected != 0 && expected != before.version) throw http::conflict(stale_version);
    auto after = before;
    if (name) after.name = *name;
    if (description) after.description = *description;
    if (rules) after.rules = *rules;
    std::vector<audit::field_change> changes;
    if (after.name != before.name) changes.push_back({"name", before.name, after.name});
    if (after.description != before.description)
      changes.push_back({"description", before.description, after.description});
    const auto rules_before = rules_json(before.rules);
    const auto rules_after = rules_json(after.rules);
    // Rules are compared in their JSON form, so reordering the same rules counts as a change and
    // bumps the version.
    if (rules_before != rules_after) changes.push_back({"rules", rules_before, rules_after});
    answer = before;
    // With no change, the stored segment is returned unchanged and nothing is written.
    if (changes.empty()) return std::nullopt;
    // The version is bumped here by the handler itself, so an expected_version of 3 succeeds once
    // and then goes stale at 4.
    after.version = before.version + 1;
    after.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    // Only id is filtered, which relies on require having already confirmed the row belongs to the
    // caller's organization.
    db->prepare(R"sql(
        UPDATE segments SET name = ?2, description = ?3, rules = ?4, version = ?5,
          updated_at = ?6
        WHERE id = ?1)sql")
        .bind_all(after.id, after.name, after.description, rules_after.dump(), after.version,
                  after.updated_at)
        .run();
    answer = after;
    auto e =
        segment_event(ctx, after, "segment.updated",
                      ctx.caller().display_name + " changed the segment \"" + after.name + "\".");
    e.changes = std::move(changes);
    return e;
  });
  ctx.send(to_json(*db, answer, ctx.app.clock.now_ms()));
}

// Deletes without an expected_version check, and logs the event at warning level.
void delete_segment(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto s = require(*db, ctx);
    db->prepare("DELETE FROM segments WHERE id = ?1").bind_all(s.id).run();
    auto e = segment_event(ctx, s, "segment.deleted",
                           ctx.caller().display_name + " deleted the segment \"" + s.name + "\".");
    e.level = audit::severity::warning;
    return e;
  });
  ctx.no_content();
}

}  // namespace

void register_routes(http::router& r) {
  r.get("/api/v1/segments", http::needs("segments.view"), list_segments);
  r.post("/api/v1/segments/estimate", http::needs("segments.view"), estimate);
  r.post("/api/v1/segments", http::needs("segments.create"), create_segment);
  r.patch("/api/v1/segments/{id}", http::needs("segments.edit"), update_segment);
  r.del("/api/v1/segments/{id}", http::needs("segments.delete"), delete_segment);
}

}  // namespace corvel::segments
