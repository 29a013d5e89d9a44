/*
 * HTTP handlers for an organization's message templates, each registered on the router behind a
 * permission. A handler acquires a connection, looks the template up within the caller's
 * organization, and does its reads and writes inside audit::in_transaction. The callback returns
 * an audit event, or nullopt where nothing changed. Edits, archiving and restoring raise version
 * and set updated_at, and update first compares the client's expected_version so that a stale
 * write is refused. Every response goes through to_json.
 */
#include "domains/templates/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/templates/input.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::templates {

using nlohmann::json;

namespace {

// The message of the conflict that update_template throws when the expected version differs from
// the stored one.
const std::string stale_version =
    "This record was modified by another user. Reload the page and try again.";
const std::string copy_suffix = " (copy)";

// Looks up the {id} path parameter within the caller's organization, so an id of another
// organization gets the same not-found answer as an unknown one.
message_template require(db::connection& db, const http::context& ctx) {
  auto t = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!t) throw http::not_found("Template not found");
  return *t;
}

audit::event template_event(const http::context& ctx, const message_template& t, std::string action,
                            std::string summary) {
  // The event names the template's organization and id, with its current name as the label; in a
  // duplicate, that template is the copy.
  return {.organization_id = t.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "template",
          .entity_id = t.id,
          .entity_label = t.name,
          .summary = std::move(summary)};
}

// The first `count` characters of UTF-8 text.
std::string first_characters(const std::string& s, std::size_t count) {
  std::size_t at = 0;
  // Each turn passes one lead byte, then skips continuation bytes (10xxxxxx, which the 0xC0 mask
  // turns into 0x80), so the cut never splits a character. For "héllo" and count 2, at ends at 3
  // and the result is "hé".
  for (std::size_t seen = 0; at < s.size() && seen < count; ++seen) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  }
  // Text shorter than count lets at reach size, so the whole string comes back.
  return s.substr(0, at);
}

// ---- Handlers ----------------------------------------------------------------------------

void list_templates(http::context& ctx) {
  // Archived templates are left out unless the query asks for them.
  const auto include_archived = http::query_flag(ctx.req, "include_archived", false);
  auto db = ctx.app.db.acquire();
  const auto items = list(*db, ctx.caller().organization_id, include_archived);
  auto out = json::array();
  for (const auto& t : items) out.push_back(to_json(t));
  // total is the number of items sent, because the list is not paged.
  ctx.send({{"items", std::move(out)}, {"total", items.size()}});
}

void create_template(http::context& ctx) {
  const auto body = ctx.body();
  message_template t;
  read_fields(body, t);
  check(t);
  // These are set after read_fields and check, so whatever the body put in them is overwritten.
  t.id = ids::random_id();
  t.organization_id = ctx.caller().organization_id;
  t.created_at = t.updated_at = iso_time_ms(ctx.app.clock.now_ms());

  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // insert fills t.seq before the event and the response are built.
    insert(*db, t);
    auto e =
        template_event(ctx, t, "template.created",
                       ctx.caller().display_name + " created the template \"" + t.name + "\".");
    e.metadata = {{"category", t.category}, {"language", t.language}, {"status", t.status}};
    return e;
  });
  // The answer is 201 with the stored template; to_json leaves seq and organization_id out.
  ctx.send(to_json(t), 201);
}

// Names every field the body holds that a PATCH does not take.
void refuse_unchangeable(const http::body& body) {
  // Any other key, such as id, version or is_archived, is refused with the field named before the
  // database is touched.
  static const std::vector<std::string> changeable{
      "name", "body", "variables", "category", "language", "status", "expected_version"};
  for (const auto& field : body.fields())
    if (std::find(changeable.begin(), changeable.end(), field) == changeable.end())
      throw http::invalid_field(field, "cannot be changed through this call");
}

void update_template(http::context& ctx) {
  const auto body = ctx.body();
  refuse_unchangeable(body);
  // Versions count from 1: 0 stands for "not given".
  const std::int64_t expected =
      body.given("expected_version") ? body.number("expected_version", 1, INT64_MAX) : 0;

  auto db = ctx.app.db.acquire();
  message_template answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = require(*db, ctx);
    // The check runs inside the transaction against the row read there, so an edit committed after
    // the client's read is caught. Without expected_version, the write goes ahead.
    if (expected != 0 && expected != before.version) throw http::conflict(stale_version);
    auto after = before;
    // The rules apply to the template as it would be, the held values filling the gaps.
    read_fields(body, after);
    check(after);

    std::vector<audit::field_change> changes;
    // Only fields that differ enter the trail.
    const auto compare = [&](const char* field, const std::string& was, const std::string& is) {
      if (was != is) changes.push_back({field, was, is});
    };
    compare("name", before.name, after.name);
    // The text itself stays out of the trail: it may run long.
    if (before.body != after.body) changes.push_back({"body", nullptr, nullptr});
    if (before.variables != after.variables)
      changes.push_back({"variables", before.variables, after.variables});
    compare("category", before.category, after.category);
    compare("language", before.language, after.language);
    compare("status", before.status, after.status);
    // With no change, the held template is answered as it is: there is no save, the version stays
    // the same and no event is returned.
    answer = before;
    if (changes.empty()) return std::nullopt;

    // Each real change adds one: a template at version 3 answers 4, and a client that later sends
    // 3 gets the conflict.
    after.version = before.version + 1;
    after.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save(*db, after);
    answer = after;
    auto e =
        template_event(ctx, after, "template.updated",
                       ctx.caller().display_name + " updated the template \"" + after.name + "\".");
    e.changes = std::move(changes);
    return e;
  });
  ctx.send(to_json(answer));
}

// Archives or restores; a template already where it was asked to go is answered as it is.
void set_archived(http::context& ctx, bool archived) {
  auto db = ctx.app.db.acquire();
  message_template t;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    t = require(*db, ctx);
    if (t.is_archived == archived) return std::nullopt;
    t.is_archived = archived;
    // Archiving and restoring also count as a new version, so a PATCH that still carries the old
    // expected_version is refused afterwards.
    t.version += 1;
    t.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save(*db, t);
    const auto& who = ctx.caller().display_name;
    auto e = archived ? template_event(ctx, t, "template.archived",
                                       who + " archived the template \"" + t.name + "\".")
                      : template_event(ctx, t, "template.restored",
                                       who + " restored the template \"" + t.name + "\".");
    // Archiving is logged as a warning; restoring leaves the level unset here.
    if (archived) e.level = audit::severity::warning;
    e.changes = {{"is_archived", !archived, archived}};
    return e;
  });
  ctx.send(to_json(t));
}

void duplicate_template(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  message_template copy;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // require does not filter on is_archived, so an archived template can be duplicated, and its
    // copy starts out unarchived.
    const auto source = require(*db, ctx);
    copy = source;
    copy.id = ids::random_id();
    // The copy's name keeps within the limit a save applies, so it can be saved as it is.
    copy.name = first_characters(source.name, max_name - copy_suffix.size()) + copy_suffix;
    // Body, variables, category and language carry over; the status, archive flag, version and
    // times start fresh whatever the source held.
    copy.status = "draft";
    copy.is_archived = false;
    copy.version = 1;
    copy.created_at = copy.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    insert(*db, copy);
    auto e = template_event(ctx, copy, "template.duplicated",
                            ctx.caller().display_name + " duplicated the template \"" +
                                source.name + "\" as \"" + copy.name + "\".");
    // The event itself names the copy, so the source's id goes into the metadata.
    e.metadata = {{"source_template_id", source.id}};
    return e;
  });
  ctx.send(to_json(copy), 201);
}

}  // namespace

// seq and organization_id stay out of the wire shape.
json to_json(const message_template& t) {
  return {{"id", t.id},
          {"name", t.name},
          {"body", t.body},
          {"variables", t.variables},
          {"category", t.category},
          {"language", t.language},
          {"status", t.status},
          {"is_archived", t.is_archived},
          {"version", t.version},
          {"created_at", t.created_at},
          {"updated_at", t.updated_at}};
}

void register_routes(http::router& r) {
  // Archive and restore share one permission, while duplicate asks for the create permission
  // because it writes a new template.
  r.get("/api/v1/templates", http::needs("templates.view"), list_templates);
  r.post("/api/v1/templates", http::needs("templates.create"), create_template);
  r.patch("/api/v1/templates/{id}", http::needs("templates.edit"), update_template);
  r.post("/api/v1/templates/{id}/archive", http::needs("templates.archive"),
         [](http::context& ctx) { set_archived(ctx, true); });
  r.post("/api/v1/templates/{id}/restore", http::needs("templates.archive"),
         [](http::context& ctx) { set_archived(ctx, false); });
  r.post("/api/v1/templates/{id}/duplicate", http::needs("templates.create"), duplicate_template);
}

}  // namespace corvel::templates
