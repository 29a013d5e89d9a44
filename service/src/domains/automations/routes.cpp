/*
 * Serves the HTTP endpoints that list, create, enable or disable, preview, show executions of, and
 * delete the caller's organization's automations. Each lookup filters by the caller's
 * organization_id, and require turns a missing or foreign id into a 404. Writes run inside
 * audit::in_transaction, whose callback makes the change and returns the audit event to record, or
 * nullopt when nothing changed. Rows are read through the shared columns list and read_automation,
 * whose indexes must match, and are answered as JSON by to_json.
 */
#include "domains/automations/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/automations/engine.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::automations {

using nlohmann::json;

namespace {

constexpr std::size_t max_name = 120;
constexpr std::size_t max_description = 1000;
// Executions are not paged: only the newest 50 are returned.
constexpr int executions_shown = 50;

// One automations row as read, with the conditions and actions columns parsed from JSON.
struct automation {
  std::string id;
  std::string organization_id;
  std::string name;
  std::string description;
  std::string status;
  std::string trigger_type;
  json conditions = json::array();
  std::vector<action> actions;
  std::optional<std::string> last_error_summary;
  std::optional<std::string> last_run_at;
  std::int64_t version = 1;
  std::string created_at;
  std::string updated_at;
};

// The column order here fixes the indexes read_automation uses, so adding or moving a column means
// changing both.
constexpr const char* columns = R"sql(
  id, organization_id, name, description, status, trigger_type, conditions, actions,
  last_error_summary, last_run_at, version, created_at, updated_at)sql";

// Invalid stored JSON gives a discarded conditions value, which to_json shows as an empty list,
// and an empty action list.
automation read_automation(const db::statement& st) {
  return {.id = st.text(0),
          .organization_id = st.text(1),
          .name = st.text(2),
          .description = st.text(3),
          .status = st.text(4),
          .trigger_type = st.text(5),
          .conditions = json::parse(st.text(6), nullptr, false),
          .actions = actions_from_json(json::parse(st.text(7), nullptr, false)),
          .last_error_summary = st.optional_text(8),
          .last_run_at = st.optional_text(9),
          .version = st.integer(10),
          .created_at = st.text(11),
          .updated_at = st.text(12)};
}

json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

// organization_id is read but never sent back in responses.
json to_json(const automation& a) {
  return {{"id", a.id},
          {"name", a.name},
          {"description", a.description},
          {"status", a.status},
          {"trigger_type", a.trigger_type},
          {"conditions", a.conditions.is_array() ? a.conditions : json::array()},
          {"actions", actions_json(a.actions)},
          {"last_error_summary", optional_json(a.last_error_summary)},
          {"last_run_at", optional_json(a.last_run_at)},
          {"version", a.version},
          {"created_at", a.created_at},
          {"updated_at", a.updated_at}};
}

std::optional<automation> find(db::connection& db, const std::string& organization_id,
                               const std::string& id) {
  auto st = db.prepare("SELECT " + std::string(columns) +
                       " FROM automations WHERE id = ?1 AND organization_id = ?2");
  st.bind_all(id, organization_id);
  if (!st.step()) return std::nullopt;
  return read_automation(st);
}

// A foreign organization's id behaves like a missing one, because find filters by the caller's
// organization.
automation require(db::connection& db, const http::context& ctx) {
  auto a = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!a) throw http::not_found("Automation not found");
  return *a;
}

audit::event automation_event(const http::context& ctx, const automation& a, std::string action,
                              std::string summary) {
  return {.organization_id = a.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "automation",
          .entity_id = a.id,
          .entity_label = a.name,
          .summary = std::move(summary)};
}

// Read alongside ctx.body() because conditions and actions are nested JSON. An empty or blank body
// counts as {}.
json raw_body(const http::context& ctx) {
  if (text::trim(ctx.req.body).empty()) return json::object();
  auto value = json::parse(ctx.req.body, nullptr, false);
  if (value.is_discarded()) throw http::bad_request("The request body is not valid JSON");
  if (!value.is_object()) throw http::api_error(422, "Request body must be a JSON object");
  return value;
}

void list_automations(http::context& ctx) {
  const auto& req = ctx.req;
  const auto search = text::trim(http::query_text(req, "q").value_or(""));
  const auto status = http::query_choice(req, "status", {"draft", "enabled", "disabled", "error"});
  std::optional<std::string> trigger;
  if (auto t = http::query_text(req, "trigger_type")) {
    const auto& all = triggers();
    // An unknown trigger is refused with a field error rather than answered with an empty page.
    if (std::find(all.begin(), all.end(), *t) == all.end())
      throw http::invalid_field("trigger_type", "is not a known trigger");
    trigger = *t;
  }
  const auto page = http::read_page(req, 20, 100);

  // Every value travels as a bound parameter; only fixed fragments are put together here.
  std::string where = " FROM automations WHERE organization_id = ?1";
  std::vector<std::string> args{ctx.caller().organization_id};
  // Appends a value and returns its placeholder; e.g. with the organization id already at ?1, the
  // first filter gets ?2.
  const auto arg = [&](std::string value) {
    args.push_back(std::move(value));
    return "?" + std::to_string(args.size());
  };
  if (!search.empty()) {
    // One placeholder serves both the name and the description test, so the pattern is bound once;
    // ESCAPE '\\' makes backslash the pattern's escape character.
    const auto pattern = arg(text::like_contains(search));
    where += " AND (name LIKE " + pattern + " ESCAPE '\\' OR description LIKE " + pattern +
             " ESCAPE '\\')";
  }
  if (status) where += " AND status = " + arg(*status);
  if (trigger) where += " AND trigger_type = " + arg(*trigger);

  auto db = ctx.app.db.acquire();
  const auto bind_args = [&](db::statement& st) {
    for (std::size_t i = 0; i < args.size(); ++i) st.bind(static_cast<int>(i + 1), args[i]);
  };
  // The count uses the same WHERE and arguments as the page query, so total matches the filtered
  // list.
  std::int64_t total = 0;
  {
    auto st = db->prepare("SELECT COUNT(*)" + where);
    bind_args(st);
    if (st.step()) total = st.integer(0);
  }
  std::vector<automation> items;
  // The page query is skipped when nothing matches or the offset is past the end, giving empty
  // items with the real total.
  if (total > 0 && page.offset() < total) {
    // LIMIT and OFFSET take the next two placeholder numbers after the filter values; e.g. with
    // three values they are ?4 and ?5.
    const auto n = args.size();
    auto st = db->prepare("SELECT " + std::string(columns) + where +
                          " ORDER BY updated_at DESC, seq DESC LIMIT ?" + std::to_string(n + 1) +
                          " OFFSET ?" + std::to_string(n + 2));
    bind_args(st);
    st.bind(static_cast<int>(n + 1), page.page_size);
    st.bind(static_cast<int>(n + 2), page.offset());
    while (st.step()) items.push_back(read_automation(st));
  }
  ctx.send(http::paged(http::items_of(items, to_json), total, page));
}

void create_automation(http::context& ctx) {
  const auto body = ctx.body();
  // The body is read twice: ctx.body() for the checked text fields and raw_body for conditions and
  // actions.
  const auto raw = raw_body(ctx);
  automation a;
  a.organization_id = ctx.caller().organization_id;
  a.name = body.text("name", {.max = max_name});
  a.description =
      body.optional_text("description", {.max = max_description, .multiline = true}).value_or("");
  // A missing trigger becomes empty text, which the list check then refuses as unknown.
  const auto trigger = body.optional_text("trigger_type", {.max = 40}).value_or("");
  const auto& all = triggers();
  if (std::find(all.begin(), all.end(), trigger) == all.end())
    throw http::invalid_field("trigger_type", "is not a known trigger");
  a.trigger_type = trigger;
  // Only absent, null or empty conditions pass, and the insert always stores '[]'.
  if (const auto c = raw.find("conditions");
      c != raw.end() && !c->is_null() && !(c->is_array() && c->empty()))
    throw http::api_error(422, "Conditions are not supported yet; send an empty list.");
  a.actions = read_actions(raw);
  // New automations start as draft, and observe loads only enabled ones.
  a.status = "draft";
  a.id = ids::random_id();
  a.created_at = a.updated_at = iso_time_ms(ctx.app.clock.now_ms());

  auto db = ctx.app.db.acquire();
  // The insert and its automation.created audit event commit together, or neither does.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    db->prepare(R"sql(
        INSERT INTO automations (id, organization_id, name, description, status, trigger_type,
          conditions, actions, version, created_by_user_id, created_at, updated_at)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, '[]', ?7, 1, ?8, ?9, ?10))sql")
        .bind_all(a.id, a.organization_id, a.name, a.description, a.status, a.trigger_type,
                  actions_json(a.actions).dump(), ctx.caller().user_id, a.created_at, a.updated_at)
        .run();
    auto e =
        automation_event(ctx, a, "automation.created",
                         ctx.caller().display_name + " created the automation \"" + a.name + "\".");
    e.metadata = {{"trigger_type", a.trigger_type}, {"actions", actions_json(a.actions)}};
    return e;
  });
  ctx.send(to_json(a), 201);
}

void set_status(http::context& ctx) {
  // Only enabled and disabled can be set here, never draft or error.
  const auto status = ctx.body().choice("status", {"enabled", "disabled"});
  auto db = ctx.app.db.acquire();
  automation answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    auto a = require(*db, ctx);
    answer = a;
    // Same status: the row is answered unchanged, nothing is written, and no audit event is
    // recorded.
    if (a.status == status) return std::nullopt;
    const auto before = a.status;
    a.status = status;
    // version goes up by one for each status change.
    a.version += 1;
    a.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    db->prepare("UPDATE automations SET status = ?2, version = ?3, updated_at = ?4 WHERE id = ?1")
        .bind_all(a.id, a.status, a.version, a.updated_at)
        .run();
    answer = a;
    const bool on = status == "enabled";
    auto e = automation_event(ctx, a, on ? "automation.enabled" : "automation.disabled",
                              ctx.caller().display_name + (on ? " enabled" : " disabled") +
                                  " the automation \"" + a.name + "\".");
    e.changes = {{"status", before, a.status}};
    // Enabling is logged at warning level, since an enabled rule runs whenever its trigger fires.
    if (on) e.level = audit::severity::warning;
    return e;
  });
  ctx.send(to_json(answer));
}

void dry_run_automation(http::context& ctx) {
  const auto raw = raw_body(ctx);
  json event = json::object();
  // trigger_event is optional; absent or null, the dry run picks its own sample record.
  if (const auto it = raw.find("trigger_event"); it != raw.end() && !it->is_null()) {
    if (!it->is_object()) throw http::invalid_field("trigger_event", "must be an object");
    event = *it;
  }
  auto db = ctx.app.db.acquire();
  const auto a = require(*db, ctx);
  // Conditions that are not an array are passed as empty, matching what to_json shows.
  const auto result = dry_run(*db,
                              {a.organization_id, a.name, a.trigger_type,
                               a.conditions.is_array() ? a.conditions : json::array(), a.actions},
                              event);
  ctx.send({{"matched", result.matched},
            {"actions_would_execute", result.actions_would_execute},
            {"validation_errors", result.validation_errors}});
}

void list_executions(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  const auto a = require(*db, ctx);
  // Filtered by the automation id alone; require has already checked that the automation belongs
  // to the caller's organization.
  auto st = db->prepare(R"sql(
      SELECT id, automation_id, status, trigger_type, entity_type, entity_id, safe_error_summary,
        started_at, finished_at
      FROM automation_executions WHERE automation_id = ?1
      ORDER BY started_at DESC, seq DESC LIMIT ?2)sql");
  st.bind_all(a.id, executions_shown);
  auto items = json::array();
  while (st.step())
    items.push_back({{"id", st.text(0)},
                     {"automation_id", st.text(1)},
                     {"status", st.text(2)},
                     {"trigger_type", st.text(3)},
                     {"entity_type", st.text(4)},
                     {"entity_id", st.text(5)},
                     {"safe_error_summary", optional_json(st.optional_text(6))},
                     {"started_at", st.text(7)},
                     {"finished_at", optional_json(st.optional_text(8))}});
  ctx.send({{"items", items}});
}

void delete_automation(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto a = require(*db, ctx);
    // An enabled rule must be disabled first. The conflict throws inside the transaction, so
    // nothing is deleted or logged.
    if (a.status == "enabled") throw http::conflict("Disable this automation before deleting it.");
    db->prepare("DELETE FROM automations WHERE id = ?1").bind_all(a.id).run();
    auto e =
        automation_event(ctx, a, "automation.deleted",
                         ctx.caller().display_name + " deleted the automation \"" + a.name + "\".");
    e.level = audit::severity::warning;
    return e;
  });
  ctx.no_content();
}

}  // namespace

// Each route is guarded by its own permission. Deleting needs automations.update, and the dry run
// needs automations.execute.
void register_routes(http::router& r) {
  r.get("/api/v1/automations", http::needs("automations.read"), list_automations);
  r.post("/api/v1/automations", http::needs("automations.create"), create_automation);
  r.post("/api/v1/automations/{id}/status", http::needs("automations.enable"), set_status);
  r.post("/api/v1/automations/{id}/dry-run", http::needs("automations.execute"),
         dry_run_automation);
  r.get("/api/v1/automations/{id}/executions", http::needs("automations.view_history"),
        list_executions);
  r.del("/api/v1/automations/{id}", http::needs("automations.update"), delete_automation);
}

}  // namespace corvel::automations
