/*
 * Validates the actions an automation may hold, runs the enabled rules for a trigger after a
 * domain change, and previews a rule without writing anything. read_actions and checked_action
 * turn request JSON into an allow-listed action list, which is stored as JSON and read back
 * unchecked by actions_from_json. observe loads the matching rules, builds one subject for the
 * record, and hands each rule to run_rule. run_rule records an execution row and runs every action
 * in its own savepoint within one transaction. The thread_local running_actions flag is set only
 * around that action loop, so observe returns at once when an action's own writes would call it
 * again.
 */
#include "domains/automations/engine.hpp"

#include <algorithm>
#include <optional>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/tasks/repository.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::automations {

using nlohmann::json;

namespace {

// Upper bound on the action list checked in read_actions; the refusal message there spells out 10
// itself, so the two must change together.
constexpr std::size_t max_actions = 10;
// Longest summary, in characters as text::length counts them, that a write_audit_event action may
// carry.
constexpr std::size_t max_summary = 300;
// Longest title, counted the same way, that a create_task action may carry.
constexpr std::size_t max_task_title = 200;

// Set while a rule's actions run on this thread: what they change fires nothing.
thread_local bool running_actions = false;

// Every action refusal becomes an HTTP 422 naming the action by its 1-based position, e.g. n = 3
// with "unknown type." gives "Action 3: unknown type.".
[[noreturn]] void refuse_action(std::size_t n, const std::string& what) {
  throw http::api_error(422, "Action " + std::to_string(n) + ": " + what);
}

// Text within max characters, one line, or nullopt when absent or blank; refused otherwise.
std::optional<std::string> param_text(const json& params, const char* name, std::size_t max,
                                      std::size_t n) {
  const auto it = params.find(name);
  // A missing key and an explicit JSON null are treated alike, so a client may send either to mean
  // no value.
  if (it == params.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) refuse_action(n, std::string(name) + " must be text.");
  const auto raw = it->get<std::string>();
  // Checked on the raw text before trimming, so a disallowed character anywhere in what was sent
  // is refused.
  if (!text::is_utf8(raw) || text::has_control(raw))
    refuse_action(n, std::string(name) + " holds characters that are not allowed.");
  auto value = text::trim(raw);
  // Whitespace-only text counts as absent rather than as an error; create_task then refuses that
  // as a missing title.
  if (value.empty()) return std::nullopt;
  // Length is measured after trimming, so surrounding spaces do not count towards max.
  if (text::length(value) > max)
    refuse_action(n, std::string(name) + " is longer than " + std::to_string(max) + " characters.");
  return value;
}

// Builds a stored action from one request item. a.params starts empty and only the named fields
// for the type are copied, so any other keys in params are dropped.
action checked_action(const json& item, std::size_t n) {
  if (!item.is_object()) refuse_action(n, "must be an object.");
  const auto type = item.find("type");
  if (type == item.end() || !type->is_string()) refuse_action(n, "needs a type.");
  const auto params_it = item.find("params");
  // Absent or null params become an empty object, so an action may leave params out entirely; any
  // other non-object value is refused on the next line.
  const json params = params_it == item.end() || params_it->is_null() ? json::object() : *params_it;
  if (!params.is_object()) refuse_action(n, "params must be an object.");
  action a{type->get<std::string>(), json::object()};
  if (a.type == "write_audit_event") {
    // The summary is optional; when it is left out, write_audit_event builds a default text at run
    // time.
    if (auto summary = param_text(params, "summary", max_summary, n))
      a.params["summary"] = *summary;
  } else if (a.type == "create_task") {
    const auto title = param_text(params, "title", max_task_title, n);
    if (!title) refuse_action(n, "a task needs a title.");
    a.params["title"] = *title;
    if (const auto hours = params.find("due_in_hours");
        hours != params.end() && !hours->is_null()) {
      // Only JSON integers from 1 to 720 pass. A value such as 2.5 fails is_number_integer and is
      // refused rather than rounded.
      if (!hours->is_number_integer() || hours->get<std::int64_t>() < 1 ||
          hours->get<std::int64_t>() > 720)
        refuse_action(n, "due_in_hours must be a whole number from 1 to 720.");
      a.params["due_in_hours"] = hours->get<std::int64_t>();
    }
  } else {
    refuse_action(n, "unknown type.");
  }
  return a;
}

// A rule as observe loads it, holding only what run_rule and the actions read.
struct stored_rule {
  std::string id;
  std::string name;
  std::vector<action> actions;
};

// The triggering record as an action sees it.
struct subject {
  std::string trigger;
  std::string entity_type;
  std::string entity_id;
  std::string label;
  // Set only when customer_of finds an owning customer; create_task then links the new task to it.
  std::optional<std::string> customer_id;
};

// The customer a record belongs to, through a fixed query per kind of record.
std::optional<std::string> customer_of(db::connection& db, const std::string& organization_id,
                                       std::string_view entity_type, const std::string& entity_id) {
  // A customer is its own customer, so no query is run.
  if (entity_type == "customer") return entity_id;
  const char* sql =
      entity_type == "order"
          ? "SELECT customer_id FROM orders WHERE id = ?1 AND organization_id = ?2"
      : entity_type == "ticket"
          ? "SELECT customer_id FROM tickets WHERE id = ?1 AND organization_id = ?2"
      : entity_type == "conversation"
          ? "SELECT customer_id FROM conversations WHERE id = ?1 AND organization_id = ?2"
      : entity_type == "task"
          ? "SELECT customer_id FROM tasks WHERE id = ?1 AND organization_id = ?2"
          : nullptr;
  // Any other kind, such as broadcast, has no customer.
  if (sql == nullptr) return std::nullopt;
  auto st = db.prepare(sql);
  st.bind_all(entity_id, organization_id);
  // No matching row within this organization gives nullopt, just like an unknown kind.
  if (!st.step()) return std::nullopt;
  return st.optional_text(0);
}

// Label shown as the actor of a rule's audit events, e.g. rule "Welcome" gives "Automation
// Welcome".
std::string actor_label(const std::string& rule_name) { return "Automation " + rule_name; }

void write_audit_event(db::transaction& tx, const app& a, const std::string& organization_id,
                       const stored_rule& rule, const std::string& execution_id, const subject& s,
                       const action& act) {
  // A stored summary param replaces the default line. For rule "Welcome" on label "Ada", the
  // default reads: The automation "Welcome" ran on Ada.
  audit::event e{.organization_id = organization_id,
                 .by = {"", actor_label(rule.name)},
                 .action = "automation.executed",
                 .entity_type = s.entity_type,
                 .entity_id = s.entity_id,
                 .entity_label = s.label,
                 .summary = act.params.value(
                     "summary", "The automation \"" + rule.name + "\" ran on " + s.label + ".")};
  // Metadata ties the audit entry back to the rule and to this execution row.
  e.metadata = {
      {"automation_id", rule.id}, {"execution_id", execution_id}, {"trigger_type", s.trigger}};
  audit::record(tx, a.clock.now_ms(), e);
}

void create_task(db::transaction& tx, const app& a, const std::string& organization_id,
                 const stored_rule& rule, const std::string& execution_id, const subject& s,
                 const action& act) {
  auto& db = tx.db();
  const auto now_ms = a.clock.now_ms();
  tasks::task t;
  t.id = ids::random_id();
  t.organization_id = organization_id;
  t.title = act.params.value("title", "");
  // checked_action bounds due_in_hours to 1..720 when the rule is saved; e.g. 24 adds 24 ×
  // 3,600,000 = 86,400,000 ms to now.
  if (act.params.contains("due_in_hours"))
    t.due_at = iso_time_ms(now_ms + act.params["due_in_hours"].get<std::int64_t>() * 3'600'000);
  t.created_at = t.updated_at = iso_time_ms(now_ms);
  // The customer link is written by a separate update after the insert. Both run inside the
  // action's savepoint, so a failure in the update rolls back the insert too.
  tasks::insert(db, t);
  if (s.customer_id)
    db.prepare("UPDATE tasks SET customer_id = ?2 WHERE id = ?1")
        .bind_all(t.id, *s.customer_id)
        .run();
  // The created task gets its own task.created audit entry, credited to the rule, besides any
  // audit action the rule holds.
  audit::event e{.organization_id = organization_id,
                 .by = {"", actor_label(rule.name)},
                 .action = "task.created",
                 .entity_type = "task",
                 .entity_id = t.id,
                 .entity_label = t.title,
                 .summary = actor_label(rule.name) + " created the task \"" + t.title + "\"."};
  e.metadata = {{"priority", t.priority},
                {"due_at", t.due_at ? json(*t.due_at) : json()},
                {"customer_id", s.customer_id ? json(*s.customer_id) : json()},
                {"automation_id", rule.id},
                {"execution_id", execution_id}};
  audit::record(tx, now_ms, e);
}

// Any type other than create_task gets the audit-event label.
std::string action_label(const std::string& type) {
  return type == "create_task" ? "Create task" : "Write audit event";
}

// What an execution may say about a failure: which action and what kind of trouble, never the
// database's own message (it can quote SQL or values).
std::string safe_summary(std::size_t n, const action& act, const std::exception& e) {
  std::string reason = "an unexpected error stopped it";
  // Only db::error gets its own reason; every other exception gets the generic one. e.what() is
  // never copied into the text.
  if (dynamic_cast<const db::error*>(&e) != nullptr) reason = "the record could not be saved";
  return "Action " + std::to_string(n) + " (" + action_label(act.type) + ") failed: " + reason +
         ".";
}

// One transaction per rule, so a run costs one commit; each action runs within a savepoint of
// its own, and a failing one rolls back only what it did.
void run_rule(app& a, db::connection& db, const std::string& organization_id,
              const stored_rule& rule, const subject& s) {
  // The execution id links this row to the audit events the actions write.
  const auto execution_id = ids::random_id();
  const auto started = iso_time_ms(a.clock.now_ms());
  // The execution row, every action that survives, and the two bookkeeping updates all commit
  // together in the single tx.commit() at the end.
  db::transaction tx(db);
  db.prepare(R"sql(
      INSERT INTO automation_executions (id, organization_id, automation_id, status,
        trigger_type, entity_type, entity_id, started_at)
      VALUES (?1, ?2, ?3, 'running', ?4, ?5, ?6, ?7))sql")
      .bind_all(execution_id, organization_id, rule.id, s.trigger, s.entity_type, s.entity_id,
                started)
      .run();
  std::optional<std::string> failure;
  // Set right before the loop, so any observe call reached through an action's writes on this
  // thread returns at once.
  running_actions = true;
  // The loop stops at the first failed action. Later actions are skipped, while earlier ones keep
  // their effects.
  for (std::size_t i = 0; i < rule.actions.size() && !failure; ++i) {
    const auto& act = rule.actions[i];
    // Every action reuses the same savepoint name. It is released or rolled back before the next
    // iteration, so savepoints never nest.
    db.exec("SAVEPOINT automation_action");
    try {
      // A stored type that is neither known type does nothing and counts as success.
      if (act.type == "write_audit_event")
        write_audit_event(tx, a, organization_id, rule, execution_id, s, act);
      else if (act.type == "create_task")
        create_task(tx, a, organization_id, rule, execution_id, s, act);
      db.exec("RELEASE automation_action");
    } catch (const std::exception& e) {
      // i + 1 makes the reported number 1-based, matching the numbering used when the rule was
      // saved.
      failure = safe_summary(i + 1, act, e);
      // Rolling back to the savepoint undoes only this action's writes. The RELEASE that follows
      // is needed because ROLLBACK TO leaves the savepoint open.
      db.exec("ROLLBACK TO automation_action");
      db.exec("RELEASE automation_action");
    }
  }
  // Cleared before the bookkeeping updates, which are not action writes.
  running_actions = false;
  const auto finished = iso_time_ms(a.clock.now_ms());
  // The status is failed exactly when some action threw, and the summary holds that action's safe
  // text.
  db.prepare(
        "UPDATE automation_executions SET status = ?2, safe_error_summary = ?3, finished_at = ?4 "
        "WHERE id = ?1")
      .bind_all(execution_id, failure ? "failed" : "succeeded", failure, finished)
      .run();
  // The rule's last_error_summary is overwritten with this run's outcome every time, so it always
  // reflects the latest run.
  db.prepare("UPDATE automations SET last_run_at = ?2, last_error_summary = ?3 WHERE id = ?1")
      .bind_all(rule.id, finished, failure)
      .run();
  tx.commit();
}

// Display label for a record. It is empty when the kind is unknown or no row matches in the
// organization, and dry_run treats empty as not found.
std::string label_of(db::connection& db, const std::string& organization_id,
                     std::string_view entity_type, const std::string& entity_id) {
  // A conversation has no label column of its own, so its customer's display name is taken through
  // a join.
  const char* sql =
      entity_type == "customer"
          ? "SELECT display_name FROM customers WHERE id = ?1 AND organization_id = ?2"
      : entity_type == "task" ? "SELECT title FROM tasks WHERE id = ?1 AND organization_id = ?2"
      : entity_type == "order"
          ? "SELECT order_number FROM orders WHERE id = ?1 AND organization_id = ?2"
      : entity_type == "ticket"
          ? "SELECT ticket_number FROM tickets WHERE id = ?1 AND organization_id = ?2"
      : entity_type == "conversation"
          ? "SELECT cu.display_name FROM conversations v JOIN customers cu ON cu.id = "
            "v.customer_id WHERE v.id = ?1 AND v.organization_id = ?2"
          : nullptr;
  if (sql == nullptr) return {};
  auto st = db.prepare(sql);
  st.bind_all(entity_id, organization_id);
  return st.step() ? st.text(0) : std::string();
}

}  // namespace

// Built once on first use. Create and list both accept exactly the triggers in this list.
const std::vector<std::string_view>& triggers() {
  static const std::vector<std::string_view> list{
      "customer_created", "customer_updated",        "conversation_opened", "task_created",
      "task_overdue",     "task_completed",          "order_created",       "order_status_changed",
      "ticket_created",   "ticket_priority_changed", "ticket_resolved",     "broadcast_completed",
      "broadcast_failed"};
  return list;
}

std::vector<action> read_actions(const json& body) {
  const auto it = body.find("actions");
  // Missing or null actions give one write_audit_event with no params, so a new rule always has
  // something to run.
  if (it == body.end() || it->is_null()) return {{"write_audit_event", json::object()}};
  if (!it->is_array()) throw http::api_error(422, "Actions must be a list.");
  if (it->empty()) throw http::api_error(422, "An automation needs at least one action.");
  // The size is checked before any item is validated, so an 11-item list is refused without
  // looking at its items.
  if (it->size() > max_actions) throw http::api_error(422, "An automation has at most 10 actions.");
  std::vector<action> out;
  // Items are numbered from 1 in refusals. The first bad item throws, so no partial list is ever
  // returned.
  for (std::size_t i = 0; i < it->size(); ++i) out.push_back(checked_action((*it)[i], i + 1));
  return out;
}

json actions_json(const std::vector<action>& actions) {
  auto list = json::array();
  // Each action is stored as {type, params}, the shape actions_from_json reads back.
  for (const auto& a : actions) list.push_back({{"type", a.type}, {"params", a.params}});
  return list;
}

// Reads a stored list without validating it. A non-array, including a discarded parse, yields no
// actions, and missing fields default to an empty type and empty params.
std::vector<action> actions_from_json(const json& list) {
  std::vector<action> out;
  if (!list.is_array()) return out;
  for (const auto& item : list)
    out.push_back({item.value("type", ""), item.value("params", json::object())});
  return out;
}

void observe(app& a, db::connection& db, const std::string& organization_id,
             std::string_view trigger, std::string_view entity_type, const std::string& entity_id,
             const std::string& label) noexcept {
  // Returns before touching the database when a rule's own action is running on this thread.
  if (running_actions) return;
  try {
    std::vector<stored_rule> rules;
    {
      // Rules run in creation order, with seq ordering rules whose created_at is equal.
      auto st = db.prepare(
          "SELECT id, name, actions FROM automations "
          "WHERE organization_id = ?1 AND trigger_type = ?2 AND status = 'enabled' "
          "ORDER BY created_at, seq");
      st.bind_all(organization_id, trigger);
      while (st.step())
        rules.push_back(
            {st.text(0), st.text(1), actions_from_json(json::parse(st.text(2), nullptr, false))});
    }
    // With no matching rule, the customer lookup is skipped.
    if (rules.empty()) return;
    // One subject is shared by every rule of this call, so the customer is looked up only once.
    subject s{std::string(trigger), std::string(entity_type), entity_id, label,
              customer_of(db, organization_id, entity_type, entity_id)};
    for (const auto& rule : rules) {
      try {
        run_rule(a, db, organization_id, rule, s);
      } catch (const std::exception&) {
        running_actions = false;  // one rule's trouble does not stop the next
      }
    }
  } catch (...) {
    // Any error while loading rules ends the call quietly, as noexcept requires, and the flag is
    // reset.
    running_actions = false;
  }
}

namespace {

// The kind of record a trigger is about and the table its latest sample comes from.
struct trigger_kind {
  std::string_view entity_type;
  const char* latest_sql;  // nullptr: nothing to sample (broadcasts do not exist yet)
};

// Picks the record kind from the trigger's prefix. Triggers matching none of the prefixes, the
// broadcast ones included, fall through to broadcast with nothing to sample.
trigger_kind kind_of(std::string_view trigger) {
  if (trigger.starts_with("customer_"))
    return {"customer",
            "SELECT id FROM customers WHERE organization_id = ?1 ORDER BY created_at DESC, seq "
            "DESC LIMIT 1"};
  if (trigger.starts_with("conversation_"))
    return {"conversation",
            "SELECT id FROM conversations WHERE organization_id = ?1 ORDER BY created_at DESC, "
            "seq DESC LIMIT 1"};
  if (trigger.starts_with("task_"))
    return {"task",
            "SELECT id FROM tasks WHERE organization_id = ?1 ORDER BY created_at DESC, seq DESC "
            "LIMIT 1"};
  if (trigger.starts_with("order_"))
    return {"order",
            "SELECT id FROM orders WHERE organization_id = ?1 ORDER BY created_at DESC, seq DESC "
            "LIMIT 1"};
  if (trigger.starts_with("ticket_"))
    return {"ticket",
            "SELECT id FROM tickets WHERE organization_id = ?1 ORDER BY created_at DESC, seq "
            "DESC LIMIT 1"};
  return {"broadcast", nullptr};
}

}  // namespace

// Fills a subject the way observe would, but from the given entity_id, the newest record of the
// kind, or a made-up one. It then describes each action instead of running it.
dry_run_result dry_run(db::connection& db, const rule_view& rule, const json& event) {
  dry_run_result out;
  const auto kind = kind_of(rule.trigger_type);
  // The event may name another trigger; the subject is still filled in, but matched becomes false
  // below.
  std::string trigger = rule.trigger_type;
  if (const auto it = event.find("trigger_type"); it != event.end() && it->is_string())
    trigger = it->get<std::string>();

  // entity_type always follows the rule's trigger, never the event's.
  subject s{trigger, std::string(kind.entity_type), {}, {}, std::nullopt};
  if (const auto it = event.find("entity_id"); it != event.end() && it->is_string()) {
    s.entity_id = it->get<std::string>();
    s.label = label_of(db, rule.organization_id, kind.entity_type, s.entity_id);
    // An unknown id, or one belonging to another organization, stops here with only this error and
    // matched false.
    if (s.label.empty()) {
      out.validation_errors.push_back("No " + std::string(kind.entity_type) +
                                      " of this organization has that id.");
      return out;
    }
  } else if (kind.latest_sql != nullptr) {
    auto st = db.prepare(kind.latest_sql);
    st.bind_all(rule.organization_id);
    if (st.step()) {
      s.entity_id = st.text(0);
      s.label = label_of(db, rule.organization_id, kind.entity_type, s.entity_id);
    }
  }
  // Also reached when the organization has no record of the kind yet.
  if (s.entity_id.empty()) {
    // A made-up record: the rule can still be read through.
    s.entity_id = "sample";
    s.label = "Sample " + std::string(kind.entity_type);
  } else {
    // The customer is looked up only for a real record, never for the made-up sample.
    s.customer_id = customer_of(db, rule.organization_id, kind.entity_type, s.entity_id);
  }
  if (kind.latest_sql == nullptr)
    out.validation_errors.push_back(
        "Broadcasts are not available yet, so this trigger does not fire.");

  // Any non-empty condition list prevents a match; e.g. the same trigger with conditions [] gives
  // matched true.
  out.matched = trigger == rule.trigger_type && rule.conditions.empty();
  if (!out.matched) return out;
  for (const auto& act : rule.actions) {
    if (act.type == "write_audit_event") {
      out.actions_would_execute.push_back("Write the audit event \"automation.executed\" on " +
                                          s.entity_type + " " + s.label);
    } else if (act.type == "create_task") {
      std::string line = "Create the task \"" + act.params.value("title", "") + "\"";
      if (act.params.contains("due_in_hours"))
        line +=
            ", due in " + std::to_string(act.params["due_in_hours"].get<std::int64_t>()) + " hours";
      if (s.customer_id) {
        // The customer's name is appended only when a label for it is found.
        const auto name = label_of(db, rule.organization_id, "customer", *s.customer_id);
        if (!name.empty()) line += ", for " + name;
      }
      out.actions_would_execute.push_back(line);
    } else {
      // Stored actions of an unknown type are reported, while the others are still listed.
      out.validation_errors.push_back("Unknown action " + act.type + ".");
    }
  }
  return out;
}

}  // namespace corvel::automations
