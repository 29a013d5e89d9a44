/*
 * Serves the task HTTP endpoints: a filtered list, creation, and completing or reopening one task.
 * Each handler reads and checks its input before taking a database connection. Writes run inside
 * audit::in_transaction, and the callback returns the audit event that goes with the change. The
 * reply is sent after that call returns, and automations::observe is called after the reply, for
 * creations and completions only. Every endpoint replies in the shape built by to_json.
 */
#include "domains/tasks/routes.hpp"

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/automations/engine.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::tasks {

using nlohmann::json;

namespace {

constexpr std::size_t max_title = 200;
constexpr std::size_t max_description = 5000;

// These match the CHECK lists on the tasks table, so a word accepted from these lists is one the
// table accepts.
const std::initializer_list<std::string_view> statuses{"open", "in_progress", "blocked",
                                                       "completed", "cancelled"};
const std::initializer_list<std::string_view> priorities{"low", "normal", "high", "urgent"};

// An empty optional becomes JSON null, so the key is still present in the output.
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

// Looks the task up within the caller's organization, so an id from another organization gets a
// 404, just like an unknown id.
task require(db::connection& db, const http::context& ctx) {
  auto t = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!t) throw http::not_found("Task not found");
  return *t;
}

// Fills the fields that every task audit event shares; callers add changes or metadata to the
// result.
audit::event task_event(const http::context& ctx, const task& t, std::string action,
                        std::string summary) {
  return {.organization_id = t.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "task",
          .entity_id = t.id,
          .entity_label = t.title,
          .summary = std::move(summary)};
}

// The word "all" removes the filter, the same as leaving the parameter out. Any other value is
// read through query_choice with the allowed words.
std::optional<std::string> query_vocabulary(const httplib::Request& req, const char* name,
                                            std::initializer_list<std::string_view> allowed) {
  if (http::query_text(req, name) == "all") return std::nullopt;
  return http::query_choice(req, name, allowed);
}

void list_tasks(http::context& ctx) {
  const auto& req = ctx.req;
  list_query q;
  q.search = http::query_text(req, "q").value_or("");
  q.status = query_vocabulary(req, "status", statuses);
  q.priority = query_vocabulary(req, "priority", priorities);
  const auto due = query_vocabulary(req, "due", {"overdue", "today", "week", "none"});
  // When due is absent, the filter is any. Each known word maps to its own case, and the last
  // branch gives none.
  q.due = !due                ? due_filter::any
          : *due == "overdue" ? due_filter::overdue
          : *due == "today"   ? due_filter::today
          : *due == "week"    ? due_filter::week
                              : due_filter::none;
  // The person's day, not the service's: "today" begins at their local midnight.
  const auto day_start = http::query_instant(req, "day_start");
  // When q.due is overdue, today or week, due holds a word, so *due can be read in the message.
  // These filters are measured from the person's midnight, so without day_start the request is
  // refused.
  if (!day_start &&
      (q.due == due_filter::overdue || q.due == due_filter::today || q.due == due_filter::week))
    throw http::invalid_field("day_start", "is required with due=" + *due);
  // list compares against this value only for overdue, today and week.
  q.day_start_ms = day_start.value_or(0);
  q.page = http::read_page(req, 20, 100);

  auto db = ctx.app.db.acquire();
  auto page = list(*db, ctx.caller().organization_id, q);
  ctx.send(http::paged(http::items_of(page.items, to_json), page.total, q.page));
}

void create_task(http::context& ctx) {
  const auto body = ctx.body();
  task t;
  t.organization_id = ctx.caller().organization_id;
  // All input is read and checked before a connection is taken, so a bad body reaches no database
  // work.
  t.title = body.text("title", {.max = max_title});
  t.description = body.optional_text("description", {.max = max_description, .multiline = true});
  t.priority = body.choice("priority", priorities, "normal");
  // The due time is stored in the same ISO form as every other time, so the text range comparisons
  // in list line up.
  if (auto due = body.optional_instant("due_at")) t.due_at = iso_time_ms(*due);
  const auto now = iso_time_ms(ctx.app.clock.now_ms());
  t.id = ids::random_id();
  t.created_by_user_id = ctx.caller().user_id;
  // Both timestamps take the same instant, so a new task has equal created_at and updated_at.
  t.created_at = t.updated_at = now;

  auto db = ctx.app.db.acquire();
  // The insert and the building of the event happen in one callback, so the event describes the
  // row just written.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    insert(*db, t);
    auto e = task_event(ctx, t, "task.created",
                        ctx.caller().display_name + " created the task \"" + t.title + "\".");
    e.metadata = {{"priority", t.priority}, {"due_at", optional_json(t.due_at)}};
    return e;
  });
  // The reply is built from t after the transaction returns. observe is then called with the same
  // connection.
  ctx.send(to_json(t), 201);
  automations::observe(ctx.app, *db, t.organization_id, "task_created", "task", t.id, t.title);
}

// Handles both complete and reopen. Completing is refused for a completed or cancelled task, and
// reopening is refused for anything not completed. So open goes to completed and back to open, but
// a cancelled task can be neither completed nor reopened here. The status is read and written
// inside the same callback.
void set_completed(http::context& ctx, bool complete) {
  auto db = ctx.app.db.acquire();
  task answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    auto t = require(*db, ctx);
    if (complete && (t.status == "completed" || t.status == "cancelled"))
      throw http::conflict("A task that is " + t.status + " cannot be completed.");
    if (!complete && t.status != "completed")
      throw http::conflict("Only a completed task can be reopened.");
    // The old status is kept for the audit change pair, for example open to completed.
    const auto before = t.status;
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    t.status = complete ? "completed" : "open";
    // Completing stamps completed_at with the same instant as updated_at. Reopening clears it.
    t.completed_at = complete ? std::optional(now) : std::nullopt;
    t.updated_at = now;
    save(*db, t);
    // The task is copied out of the callback so the reply and observe can use it after the
    // callback returns.
    answer = t;
    auto e = task_event(ctx, t, complete ? "task.completed" : "task.reopened",
                        ctx.caller().display_name + (complete ? " completed" : " reopened") +
                            " the task \"" + t.title + "\".");
    e.changes = {{"status", before, t.status}};
    return e;
  });
  ctx.send(to_json(answer));
  // Only completion is reported to automations; reopening is not.
  if (complete)
    automations::observe(ctx.app, *db, answer.organization_id, "task_completed", "task", answer.id,
                         answer.title);
}

}  // namespace

// The public shape of a task. seq and organization_id are left out.
json to_json(const task& t) {
  return {{"id", t.id},
          {"title", t.title},
          {"description", optional_json(t.description)},
          {"status", t.status},
          {"priority", t.priority},
          {"due_at", optional_json(t.due_at)},
          {"created_at", t.created_at},
          {"updated_at", t.updated_at},
          {"completed_at", optional_json(t.completed_at)},
          {"created_by_user_id", optional_json(t.created_by_user_id)}};
}

// Complete and reopen share the tasks.complete permission. Each route names the permission it
// needs ahead of its handler.
void register_routes(http::router& r) {
  r.get("/api/v1/tasks", http::needs("tasks.read"), list_tasks);
  r.post("/api/v1/tasks", http::needs("tasks.create"), create_task);
  r.post("/api/v1/tasks/{id}/complete", http::needs("tasks.complete"),
         [](http::context& ctx) { set_completed(ctx, true); });
  r.post("/api/v1/tasks/{id}/reopen", http::needs("tasks.complete"),
         [](http::context& ctx) { set_completed(ctx, false); });
}

}  // namespace corvel::tasks
