/*
 * Serves reading and changing the caller's organization settings. A read looks up the settings of
 * the caller's organization and answers them through to_json. An update works inside
 * audit::in_transaction: it reads the stored record, applies the body to a copy, and compares the
 * two in their JSON shape field by field. It saves and returns an audit event only when some field
 * differs. An optional expected_version is checked against the stored version first, so an edit
 * made from an outdated page is refused before anything is written.
 */
#include "domains/organization_settings/routes.hpp"

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/organization_settings/input.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"

namespace corvel::organization_settings {
namespace {

using nlohmann::json;

const std::string stale_version =
    "This record was modified by another user. Reload the page and try again.";

// Every handler goes through here, so a caller whose organization has no settings row ends the
// request as not found and the handlers never see an empty record.
settings_record require(db::connection& db, const http::context& ctx) {
  auto s = find(db, ctx.caller().organization_id);
  if (!s) throw http::not_found("Organization not found");
  return *s;
}

void get_settings(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  ctx.send(to_json(require(*db, ctx)));
}

void update_settings(http::context& ctx) {
  const auto body = ctx.body();
  // Runs before the database is acquired, so a body refused here never opens a transaction.
  check_members(body, ctx.caller());
  // Versions count from 1: 0 stands for "not given".
  const std::int64_t expected =
      body.given("expected_version") ? body.number("expected_version", 1, INT64_MAX) : 0;

  auto db = ctx.app.db.acquire();
  settings_record answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = require(*db, ctx);
    // The check sits inside the transaction, so the version compared is the one the save will
    // replace. For example, a page loaded at version 3 sends 3; if another save has already made
    // it 4, the request is refused as a conflict and nothing is written.
    if (expected != 0 && expected != before.version) throw http::conflict(stale_version);
    auto after = before;
    read_changes(body, after);

    // Compared in their wire shape, so every field is compared the one way it is answered.
    const auto was = to_json(before);
    const auto is = to_json(after);
    std::vector<audit::field_change> changes;
    auto names = json::array();
    std::string listed;
    // Walks `fields` in its own order, so the recorded changes, the metadata names and the summary
    // list the fields in one order. For two changed fields the summary reads "a, b".
    for (const auto& f : fields) {
      const std::string name(f.name);
      if (was[name] == is[name]) continue;
      changes.push_back({name, was[name], is[name]});
      names.push_back(name);
      listed += (listed.empty() ? "" : ", ") + name;
    }
    // An unchanged body answers the stored record as it is: no save, no new version and no audit
    // event.
    answer = before;
    if (changes.empty()) return std::nullopt;

    // Each saved change moves the version up by exactly one (4 becomes 5), and that is the value a
    // client sends back as expected_version next time.
    after.version = before.version + 1;
    after.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save(*db, after);
    answer = after;
    return audit::event{.organization_id = after.organization_id,
                        .by = audit::actor_of(ctx.caller()),
                        .action = "organization.settings_updated",
                        .entity_type = "organization_settings",
                        .entity_id = after.organization_id,
                        .entity_label = after.organization_name,
                        .summary = ctx.caller().display_name +
                                   " updated the organization settings: " + listed + ".",
                        .changes = std::move(changes),
                        .metadata = {{"fields", names}}};
  });
  // Sent only after in_transaction returns, so a conflict or a failed save never reaches this
  // line.
  ctx.send(to_json(answer));
}

}  // namespace

void register_routes(http::router& r) {
  r.get("/api/v1/organization/settings", http::needs("settings.view"), get_settings);
  // Either permission is enough to reach the handler.
  r.patch("/api/v1/organization/settings",
          http::needs_either("settings.manage_general", "settings.manage_workflows"),
          update_settings);
}

}  // namespace corvel::organization_settings
