// Automations on the real service: rules that run once per change after it committed, on every
// trigger the service can see; a failing action that leaves the change alone; the overdue look
// that fires once per task across a restart; dry runs that write nothing; the list's query,
// refused input, permissions and scoping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/calls.hpp"
#include "util/clock.hpp"

namespace corvel::testing {
namespace {

// Base route for every automation call in this file; rule routes append "/<id>" and then
// "/status", "/executions" or "/dry-run".
const std::string automations = "/api/v1/automations";

// Shared by every test in the file and never reset, so no two customers created here get the same
// primary phone: the first call appends "10001", the second "10002".
int phone_counter = 0;

// Fails the test unless the service answers 201, and returns the created customer so callers can
// read its "id".
json new_customer(const test_service& t, const std::string& token, const std::string& name) {
  return expect(t, 201, "POST", "/api/v1/customers", token,
                {{"display_name", name},
                 {"primary_phone", "+2547990" + std::to_string(10000 + ++phone_counter)}});
}

// A rule on the trigger, switched on.
json enabled_rule(const test_service& t, const std::string& token, const std::string& name,
                  const std::string& trigger, const json& actions = nullptr) {
  // With no actions given, "actions" is left out of the body so the service applies its default,
  // which the first test shows is one write_audit_event with empty params.
  json body{{"name", name}, {"trigger_type", trigger}};
  if (!actions.is_null()) body["actions"] = actions;
  // A new rule starts as a draft, so a second call switches it on; the returned JSON is the 200
  // answer of that status call, so callers hold the rule as enabled.
  const auto rule = expect(t, 201, "POST", automations, token, body);
  return expect(t, 200, "POST", automations + "/" + rule["id"].get<std::string>() + "/status",
                token, {{"status", "enabled"}});
}

// The automation.executed events the rule wrote (the demo's own rules write theirs too).
std::vector<json> executed_by(const test_service& t, const std::string& token, const json& rule) {
  // Reads the whole automation.executed history and keeps only the events whose metadata names
  // this rule's id.
  std::vector<json> out;
  for (const auto& e : audit_of(t, token, "automation.executed"))
    if (e["metadata"]["automation_id"] == rule["id"]) out.push_back(e);
  return out;
}

// Returns only the "items" array, so callers can count runs with size() and index them.
json executions_of(const test_service& t, const std::string& token, const json& rule) {
  return expect(t, 200, "GET", automations + "/" + rule["id"].get<std::string>() + "/executions",
                token)["items"];
}

// Order matters here: a customer made while the rule is a draft must give no run, one made after
// enabling exactly one, and later changes while disabled none.
TEST(Automations, AnEnabledRuleRunsOncePerChangeAndNeverWhileDraftOrDisabled) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto draft =
      expect(t, 201, "POST", automations, token,
             {{"name", "Greet new customers"}, {"trigger_type", "customer_created"}});
  EXPECT_EQ(draft["status"], "draft");
  // The default action list when the create body carries no "actions".
  EXPECT_EQ(draft["actions"], json::parse(R"([{"type":"write_audit_event","params":{}}])"));
  const auto path = automations + "/" + draft["id"].get<std::string>();
  // Made while the rule is still a draft, so the executions count checked next must be zero.
  new_customer(t, token, "Before enabling");
  EXPECT_EQ(executions_of(t, token, draft).size(), 0u);

  expect(t, 200, "POST", path + "/status", token, {{"status", "enabled"}});
  const auto customer = new_customer(t, token, "Wambui Kariuki");
  auto runs = executions_of(t, token, draft);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["status"], "succeeded");
  EXPECT_EQ(runs[0]["trigger_type"], "customer_created");
  EXPECT_EQ(runs[0]["entity_type"], "customer");
  EXPECT_EQ(runs[0]["entity_id"], customer["id"]);
  // A succeeded run has a null error summary but a set finished_at, which the list's last_run_at
  // is compared against below.
  EXPECT_TRUE(runs[0]["safe_error_summary"].is_null());
  EXPECT_FALSE(runs[0]["finished_at"].is_null());
  const auto executed = executed_by(t, token, draft);
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0]["entity_id"], customer["id"]);
  EXPECT_EQ(executed[0]["entity_label"], "Wambui Kariuki");
  // Events written by a rule have no actor id; the display name is "Automation " followed by the
  // rule's name.
  EXPECT_EQ(executed[0]["actor_display_name"], "Automation Greet new customers");
  EXPECT_TRUE(executed[0]["actor_id"].is_null());
  EXPECT_EQ(executed[0]["severity"], "info");
  EXPECT_EQ(executed[0]["metadata"]["automation_id"], draft["id"]);
  EXPECT_EQ(executed[0]["metadata"]["execution_id"], runs[0]["id"]);
  // The lowercase "greet" finds "Greet new customers", so the name search ignores case.
  const auto listed = expect(t, 200, "GET", automations + "?q=greet", token)["items"][0];
  EXPECT_EQ(listed["last_run_at"], runs[0]["finished_at"]);

  // A change of another kind is not this rule's trigger; a disabled rule does not run.
  expect(t, 201, "POST", "/api/v1/tasks", token, {{"title", "Unrelated"}});
  // The task created just above is a different trigger, and disabling follows, so any extra run
  // after this point would show a fault in either rule.
  expect(t, 200, "POST", path + "/status", token, {{"status", "disabled"}});
  new_customer(t, token, "After disabling");
  // Still one run and one event: the unrelated task and the customer made while disabled added
  // nothing.
  EXPECT_EQ(executions_of(t, token, draft).size(), 1u);
  EXPECT_EQ(executed_by(t, token, draft).size(), 1u);
}

TEST(Automations, EveryObservedTriggerFiresItsRulesOnItsRecord) {
  // demo_tools is switched on because the conversation_opened row posts through the demo messages
  // route.
  test_service t([](settings& s) { s.demo_tools = true; });
  const auto token = t.sign_in(owner).access_token;
  const auto customer = new_customer(t, token, "Trigger Tester");
  const auto customer_path = "/api/v1/customers/" + customer["id"].get<std::string>();
  // One enabled rule per trigger, keyed by trigger name, so each row can find its rule by the same
  // key.
  std::map<std::string, json> rules;
  for (const std::string trigger : {"customer_updated", "conversation_opened", "task_created",
                                    "task_completed", "order_created", "order_status_changed",
                                    "ticket_created", "ticket_priority_changed", "ticket_resolved"})
    rules[trigger] = enabled_rule(t, token, "On " + trigger, trigger);

  // Pairs a trigger with the single change that should fire it.
  struct row {
    std::string trigger;
    std::function<std::string()> change;  // returns the id of the record it should run on
  };
  // Rows share these ids: task_completed, order_status_changed and the two later ticket rows use
  // ids set by earlier rows, so the rows must run in the listed order.
  std::string task_id;
  std::string order_id;
  std::string ticket_id;
  const std::vector<row> rows{
      {"customer_updated",
       [&] {
         return expect(t, 200, "PATCH", customer_path, token, {{"display_name", "Renamed"}})["id"]
             .get<std::string>();
       }},
      {"conversation_opened",
       [&] {
         expect(t, 201, "POST",
                "/api/v1/demo/customers/" + customer["id"].get<std::string>() + "/messages", token,
                {{"body", "Habari, is the sofa in stock?"}});
         // The message answer does not give the conversation, so its id is read straight from the
         // database; if no row exists the empty string fails the entity_id check.
         const auto db = t.app().db.acquire();
         auto st = db->prepare("SELECT id FROM conversations WHERE customer_id = ?1");
         st.bind_all(customer["id"].get<std::string>());
         return st.step() ? st.text(0) : std::string();
       }},
      {"task_created",
       [&] {
         return task_id =
                    expect(t, 201, "POST", "/api/v1/tasks", token, {{"title", "Call back"}})["id"]
                        .get<std::string>();
       }},
      {"task_completed",
       [&] {
         return expect(t, 200, "POST", "/api/v1/tasks/" + task_id + "/complete", token)["id"]
             .get<std::string>();
       }},
      {"order_created",
       [&] {
         return order_id = expect(t, 201, "POST", "/api/v1/orders", token,
                                  {{"customer_id", customer["id"]}})["id"]
                               .get<std::string>();
       }},
      {"order_status_changed",
       [&] {
         return expect(t, 200, "POST", "/api/v1/orders/" + order_id + "/status", token,
                       {{"status", "confirmed"}})["id"]
             .get<std::string>();
       }},
      {"ticket_created",
       [&] {
         return ticket_id = expect(t, 201, "POST", "/api/v1/tickets", token,
                                   {{"title", "Sofa leg broken"}})["id"]
                                .get<std::string>();
       }},
      {"ticket_priority_changed",
       [&] {
         return expect(t, 200, "PATCH", "/api/v1/tickets/" + ticket_id, token,
                       {{"priority", "urgent"}})["id"]
             .get<std::string>();
       }},
      {"ticket_resolved",
       [&] {
         return expect(t, 200, "POST", "/api/v1/tickets/" + ticket_id + "/status", token,
                       {{"status", "resolved"}})["id"]
             .get<std::string>();
       }},
  };
  // After each change, only that trigger's rule is checked; the loop that follows re-checks every
  // rule, which catches a later change that wrongly fired an earlier rule a second time.
  for (const auto& r : rows) {
    const auto entity_id = r.change();
    const auto runs = executions_of(t, token, rules[r.trigger]);
    ASSERT_EQ(runs.size(), 1u) << r.trigger;
    EXPECT_EQ(runs[0]["entity_id"], entity_id) << r.trigger;
    EXPECT_EQ(runs[0]["status"], "succeeded") << r.trigger;
  }
  // Each rule ran for its own change only, once.
  for (const auto& [trigger, rule] : rules)
    EXPECT_EQ(executions_of(t, token, rule).size(), 1u) << trigger;
  // A second message in the same conversation opens nothing.
  expect(t, 201, "POST",
         "/api/v1/demo/customers/" + customer["id"].get<std::string>() + "/messages", token,
         {{"body", "Hello again"}});
  // The second message goes into the conversation that already exists, so conversation_opened
  // keeps its single run.
  EXPECT_EQ(executions_of(t, token, rules["conversation_opened"]).size(), 1u);
}

TEST(Automations, AFailingActionLeavesTheChangeAndSaysWhatFailedSafely) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // Every task insert now fails inside SQLite, with a message that must not reach anyone.
  {
    // Scoped so the acquired connection is released before any API call below.
    auto db = t.app().db.acquire();
    // A SQLite trigger makes every insert into tasks abort, with an error text that the audit scan
    // below looks for.
    db->exec(
        "CREATE TRIGGER refuse_tasks BEFORE INSERT ON tasks "
        "BEGIN SELECT RAISE(ABORT, 'secret internals: INSERT INTO tasks'); END");
  }
  // create_task comes first and write_audit_event second, so a failure in action 1 decides whether
  // action 2 runs.
  const auto failing = enabled_rule(
      t, token, "Follow up", "customer_created",
      {{{"type", "create_task"}, {"params", {{"title", "Welcome call"}, {"due_in_hours", 24}}}},
       {{"type", "write_audit_event"}, {"params", json::object()}}});
  // Uses only the default audit action, so it never touches the tasks table.
  const auto other = enabled_rule(t, token, "Note it", "customer_created");
  // Baseline taken after both rules exist, so the check below counts only what the customer
  // creation caused.
  const auto tasks_before = t.count("tasks");

  // The customer is still created, readable and audited, although a rule on its creation fails.
  const auto customer = new_customer(t, token, "Still Saved");
  expect(t, 200, "GET", "/api/v1/customers/" + customer["id"].get<std::string>(), token);
  EXPECT_EQ(audit_of(t, token, "customer.created")[0]["entity_id"], customer["id"]);
  EXPECT_EQ(t.count("tasks"), tasks_before);

  const auto runs = executions_of(t, token, failing);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["status"], "failed");
  const std::string summary = runs[0]["safe_error_summary"];
  // The summary numbers actions from 1, names the action's kind, and replaces the database message
  // with a fixed sentence.
  EXPECT_EQ(summary, "Action 1 (Create task) failed: the record could not be saved.");
  const auto listed = expect(t, 200, "GET", automations + "?q=follow", token)["items"][0];
  EXPECT_EQ(listed["last_error_summary"], summary);
  // A failed run leaves the rule enabled.
  EXPECT_EQ(listed["status"], "enabled");
  // The rule stopped at its failed action; the other rule ran all the same.
  EXPECT_EQ(executed_by(t, token, failing).size(), 0u);
  EXPECT_EQ(executed_by(t, token, other).size(), 1u);
  EXPECT_EQ(executions_of(t, token, other)[0]["status"], "succeeded");
  // Dumps every audit event the owner can see and checks that none contains the database error
  // text.
  for (const auto& e : expect(t, 200, "GET", "/api/v1/audit", token))
    EXPECT_EQ(e.dump().find("secret"), std::string::npos);

  // Once the tasks table takes rows again, the same rule creates its task for the customer,
  // and that task fires no task_created rule: automations do not start one another.
  {
    auto db = t.app().db.acquire();
    db->exec("DROP TRIGGER refuse_tasks");
  }
  // Enabled after the trigger is dropped and before the second customer, so it could see the task
  // the automation creates.
  const auto on_task = enabled_rule(t, token, "On any task", "task_created");
  const auto second = new_customer(t, token, "Second Try");
  // Index 0 is the newer run, since the failed run is still listed.
  EXPECT_EQ(executions_of(t, token, failing)[0]["status"], "succeeded");
  const auto made = audit_of(t, token, "task.created");
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made[0]["entity_label"], "Welcome call");
  EXPECT_EQ(made[0]["actor_display_name"], "Automation Follow up");
  // The created task's audit metadata links it to the customer that fired the rule.
  EXPECT_EQ(made[0]["metadata"]["customer_id"], second["id"]);
  // Zero runs: a task made by an automation does not fire task_created rules.
  EXPECT_EQ(executions_of(t, token, on_task).size(), 0u);
  // A successful run clears last_error_summary, which the failed run had set.
  EXPECT_TRUE(
      expect(t, 200, "GET", automations + "?q=follow", token)["items"][0]["last_error_summary"]
          .is_null());
}

// How many times the rule ran on this record.
int runs_on(const test_service& t, const std::string& token, const json& rule, const json& id) {
  // Counts only runs on this record, since the rule may also fire on other overdue tasks.
  int n = 0;
  for (const auto& run : executions_of(t, token, rule)) n += run["entity_id"] == id ? 1 : 0;
  return n;
}

// Two services share one database file. A task that fired once in the first must not fire again in
// the second.
TEST(Automations, OverdueTasksFireOnceEachAcrossARestart) {
  // A short look period for both runs, and one database file that outlives the first.
  struct short_tick_and_folder {
    std::string folder;
    short_tick_and_folder() {
      // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather than
      // a string literal.
      char pattern[] = "/tmp/corvel-overdue-XXXXXX";
      folder = mkdtemp(pattern);
      // Set here, before either test_service below is built; the third argument overwrites any
      // earlier value.
      setenv("CORVEL_AUTOMATION_TICK_MS", "20", 1);
    }
    ~short_tick_and_folder() {
      unsetenv("CORVEL_AUTOMATION_TICK_MS");
      std::error_code ec;
      // The error_code overload keeps the destructor from throwing.
      std::filesystem::remove_all(folder, ec);
    }
  } scene;
  // Both services get the same database path, so the second one sees the first one's tasks and
  // execution records.
  const auto same_file = [&](settings& s) { s.db_path = scene.folder + "/crm.db"; };
  // Declared outside both blocks so the second service can check the same rule and task.
  json rule;
  std::string late_id;
  {
    test_service t(same_file);
    auto& look = t.svc().overdue();
    // The demo's own overdue tasks are marked by the first look, before any rule exists.
    look.wait_for_passes(1);
    auto token = t.sign_in(owner).access_token;
    rule = enabled_rule(t, token, "Chase overdue", "task_overdue");
    // Due in 2020, so already overdue when created.
    late_id = expect(t, 201, "POST", "/api/v1/tasks", token,
                     {{"title", "Late"}, {"due_at", "2020-01-01T08:00:00Z"}})["id"]
                  .get<std::string>();
    // Due within the hour and completed before then: once the clock passes its due time it
    // is late but done, and fires nothing.
    const auto done =
        expect(t, 201, "POST", "/api/v1/tasks", token,
               {{"title", "Late but done"}, {"due_at", iso_time(t.app().clock.now() + 3600)}});
    expect(t, 200, "POST", "/api/v1/tasks/" + done["id"].get<std::string>() + "/complete", token);
    expect(t, 201, "POST", "/api/v1/tasks", token,
           {{"title", "Not yet"}, {"due_at", "2099-01-01T08:00:00Z"}});
    // Moves the clock two hours on: the "Late but done" task, due at now + 3600, is now past due
    // but completed. "Not yet" is still in the future.
    t.app().clock.advance(2 * 3600);
    // The two-hour jump makes the first access token expire, so the owner signs in again.
    token = t.sign_in(owner).access_token;  // the first one has expired meanwhile
    // Two more looks: the second began after every task above existed.
    look.wait_for_passes(look.passes() + 2);
    EXPECT_EQ(runs_on(t, token, rule, late_id), 1);
    EXPECT_EQ(runs_on(t, token, rule, done["id"]), 0);
    EXPECT_EQ(executions_of(t, token, rule)[0]["trigger_type"], "task_overdue");
  }
  {
    test_service t(same_file);
    auto& look = t.svc().overdue();
    // Two passes on the restarted service: if the fired mark were lost, late_id would get a second
    // run here.
    look.wait_for_passes(look.passes() + 2);
    const auto token = t.sign_in(owner).access_token;
    EXPECT_EQ(runs_on(t, token, rule, late_id), 1);
    // A task created after the restart is already overdue, so it must fire exactly once on its own
    // while late_id stays at one run.
    const auto later = expect(t, 201, "POST", "/api/v1/tasks", token,
                              {{"title", "Late too"}, {"due_at", "2021-01-01T08:00:00Z"}});
    look.wait_for_passes(look.passes() + 2);
    EXPECT_EQ(runs_on(t, token, rule, later["id"]), 1);
    EXPECT_EQ(runs_on(t, token, rule, late_id), 1);
  }
}

TEST(Automations, ADryRunReadsTheRuleAgainstASampleAndWritesNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // Two actions, so the dry run must describe both in order: the audit event first, then the task.
  const auto rule = expect(
      t, 201, "POST", automations, token,
      {{"name", "Dry"},
       {"trigger_type", "order_created"},
       {"actions",
        {{{"type", "write_audit_event"}, {"params", {{"summary", "Order seen"}}}},
         {{"type", "create_task"}, {"params", {{"title", "Pack it"}, {"due_in_hours", 4}}}}}}});
  const auto path = automations + "/" + rule["id"].get<std::string>() + "/dry-run";
  // An organization with no record of any kind: a made-up one stands in.
  const auto other = register_other(t);
  const auto theirs = expect(t, 201, "POST", automations, other.access_token,
                             {{"name", "Theirs"}, {"trigger_type", "broadcast_failed"}});
  // Baselines are taken after all setup, so only the dry runs below are measured against them.
  const auto executions = t.count("automation_executions");
  const auto events = t.count("audit_events");
  const auto tasks = t.count("tasks");

  // An empty trigger_event makes the service pick a sample from the owner's records; the texts
  // below are matched by prefix because the chosen order's reference varies.
  const auto sample = expect(t, 200, "POST", path, token, {{"trigger_event", json::object()}});
  EXPECT_EQ(sample["matched"], true);
  ASSERT_EQ(sample["actions_would_execute"].size(), 2u);
  // rfind(prefix, 0) returning 0 means the text starts with the prefix.
  EXPECT_EQ(sample["actions_would_execute"][0].get<std::string>().rfind(
                "Write the audit event \"automation.executed\" on order ORD-", 0),
            0u);
  EXPECT_EQ(sample["actions_would_execute"][1].get<std::string>().rfind(
                "Create the task \"Pack it\", due in 4 hours, for ", 0),
            0u);
  EXPECT_EQ(sample["validation_errors"], json::array());

  // A trigger type different from the rule's gives matched false and no actions.
  const auto other_kind = expect(t, 200, "POST", path, token,
                                 {{"trigger_event", {{"trigger_type", "ticket_created"}}}});
  EXPECT_EQ(other_kind["matched"], false);
  EXPECT_EQ(other_kind["actions_would_execute"], json::array());
  // An entity id with no record gives matched false and exactly one validation error.
  const auto missing =
      expect(t, 200, "POST", path, token, {{"trigger_event", {{"entity_id", "no-such-order"}}}});
  EXPECT_EQ(missing["matched"], false);
  EXPECT_EQ(missing["validation_errors"].size(), 1u);
  // trigger_event must be an object; a string is refused with 422.
  EXPECT_EQ(call(t, "POST", path, token, {{"trigger_event", "everything"}})->status, 422);

  // The other organization's broadcast_failed rule has no broadcast to sample, so the answer names
  // a made-up one.
  const auto synthetic =
      expect(t, 200, "POST", automations + "/" + theirs["id"].get<std::string>() + "/dry-run",
             other.access_token, {{"trigger_event", json::object()}});
  EXPECT_EQ(synthetic["matched"], true);
  EXPECT_EQ(synthetic["actions_would_execute"][0],
            "Write the audit event \"automation.executed\" on broadcast Sample broadcast");

  // None of the five dry runs added executions, tasks or audit events.
  EXPECT_EQ(t.count("automation_executions"), executions);
  EXPECT_EQ(t.count("tasks"), tasks);
  EXPECT_EQ(t.count("audit_events"), events);
}

TEST(Automations, TheListAnswersItsQueryAndRefusedInputIsNamed) {
  test_service t;
  // An organization of its own, without the demo's rules.
  const auto token = register_other(t).access_token;
  const auto a = expect(t, 201, "POST", automations, token,
                        {{"name", "Welcome 50%"},
                         {"description", "Greets new customers"},
                         {"trigger_type", "customer_created"}});
  // Only b is enabled; a and c stay drafts, which the status filters below rely on.
  const auto b = enabled_rule(t, token, "Overdue chaser", "task_overdue");
  const auto c = expect(t, 201, "POST", automations, token,
                        {{"name", "Resolved tickets"}, {"trigger_type", "ticket_resolved"}});
  struct row {
    std::string query;
    std::vector<json> expected;  // in order
  };
  const std::vector<row> rows{
      {"", {c["id"], b["id"], a["id"]}},  // most recently updated first
      {"q=GREETS", {a["id"]}},
      {"q=" + encoded("50%"), {a["id"]}},
      {"q=" + encoded("%"), {a["id"]}},
      {"q=" + encoded("_"), {}},
      {"status=enabled", {b["id"]}},
      {"status=draft&trigger_type=ticket_resolved", {c["id"]}},
      {"trigger_type=broadcast_failed", {}},
      {"page=2&page_size=2", {a["id"]}},
  };
  for (const auto& r : rows) {
    const auto page = expect(t, 200, "GET", automations + "?" + r.query, token);
    std::vector<json> ids;
    for (const auto& item : page["items"]) ids.push_back(item["id"]);
    EXPECT_EQ(ids, r.expected) << r.query;
  }
  // "total" counts every match, not only the items on the page.
  EXPECT_EQ(expect(t, 200, "GET", automations + "?page=2&page_size=2", token)["total"], 3);
  // Unknown status and trigger values are refused with 422 rather than giving an empty list.
  EXPECT_EQ(call(t, "GET", automations + "?status=on", token)->status, 422);
  EXPECT_EQ(call(t, "GET", automations + "?trigger_type=sunrise", token)->status, 422);

  // Baseline for the refused creations below, none of which may add a row.
  const auto before = t.count("automations");
  // Each refused body is paired with its exact detail. 721 lies just above the allowed 1 to 720.
  const std::vector<std::pair<json, std::string>> refused{
      {{{"name", "X"}, {"trigger_type", "customer_created"}, {"actions", json::array()}},
       "An automation needs at least one action."},
      {{{"name", "X"},
        {"trigger_type", "customer_created"},
        {"actions", {{{"type", "send_sms"}, {"params", json::object()}}}}},
       "Action 1: unknown type."},
      {{{"name", "X"},
        {"trigger_type", "customer_created"},
        {"actions", {{{"type", "create_task"}, {"params", {{"title", " "}}}}}}},
       "Action 1: a task needs a title."},
      {{{"name", "X"},
        {"trigger_type", "customer_created"},
        {"actions",
         {{{"type", "create_task"}, {"params", {{"title", "T"}, {"due_in_hours", 721}}}}}}},
       "Action 1: due_in_hours must be a whole number from 1 to 720."},
      {{{"name", "X"}, {"trigger_type", "customer_created"}, {"conditions", {{{"field", "city"}}}}},
       "Conditions are not supported yet; send an empty list."},
  };
  for (const auto& [body, detail] : refused) {
    const auto res = call(t, "POST", automations, token, body);
    EXPECT_EQ(res->status, 422) << body;
    EXPECT_EQ(detail_of(res), detail) << body;
  }
  // An unknown trigger type and a missing name are refused too; only the status is checked.
  EXPECT_EQ(
      call(t, "POST", automations, token, {{"name", "X"}, {"trigger_type", "sunrise"}})->status,
      422);
  EXPECT_EQ(call(t, "POST", automations, token, {{"trigger_type", "customer_created"}})->status,
            422);
  EXPECT_EQ(t.count("automations"), before);
}

TEST(Automations, KeysDecideEachCallAndEnabledRulesAreNotDeleted) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  const auto rule = expect(t, 201, "POST", automations, owner_token,
                           {{"name", "Guarded"}, {"trigger_type", "customer_created"}});
  const auto path = automations + "/" + rule["id"].get<std::string>();

  // Of the demo roles only the owner and the administrator may switch rules on.
  struct row {
    std::string who;
    std::string method;
    std::string path;
    json body;
    int status;
  };
  // Rows run in order, and the administrator's enabling row leaves "Guarded" enabled, which the
  // 409 on delete further down depends on.
  const std::vector<row> rows{
      {agent, "GET", automations, nullptr, 200},
      {agent, "GET", path + "/executions", nullptr, 403},
      {agent, "POST", automations, {{"name", "A"}, {"trigger_type", "task_created"}}, 403},
      {manager, "GET", path + "/executions", nullptr, 200},
      {manager, "POST", path + "/status", {{"status", "enabled"}}, 403},
      {manager, "POST", path + "/dry-run", {{"trigger_event", json::object()}}, 403},
      {manager, "DELETE", path, nullptr, 403},
      {viewer, "GET", automations, nullptr, 200},
      {viewer, "POST", path + "/status", {{"status", "enabled"}}, 403},
      {administrator, "POST", path + "/status", {{"status", "enabled"}}, 200},
      {administrator, "POST", path + "/dry-run", {{"trigger_event", json::object()}}, 200},
  };
  // Signs each role in once and reuses its token for that role's later rows.
  std::map<std::string, std::string> tokens;
  for (const auto& r : rows) {
    if (!tokens.contains(r.who)) tokens[r.who] = t.sign_in(r.who).access_token;
    const auto res = call(t, r.method, r.path, tokens[r.who], r.body);
    // ASSERT stops the test before a null response is dereferenced.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, r.status) << r.who << " " << r.method << " " << r.path;
  }
  // A member holding only the read and create keys can create a rule but gets 403 on enabling it,
  // so enabling takes a key of its own.
  const auto creator = member_with(t, {"automations.read", "automations.create"},
                                   "automation-maker@savannahome.co.ke");
  const auto mine = expect(t, 201, "POST", automations, creator.access_token,
                           {{"name", "Mine"}, {"trigger_type", "task_created"}});
  EXPECT_EQ(call(t, "POST", automations + "/" + mine["id"].get<std::string>() + "/status",
                 creator.access_token, {{"status", "enabled"}})
                ->status,
            403);

  // "Guarded" is still enabled from the administrator's row, so delete is refused with 409.
  const auto refused = call(t, "DELETE", path, owner_token);
  EXPECT_EQ(refused->status, 409);
  EXPECT_EQ(detail_of(refused), "Disable this automation before deleting it.");
  expect(t, 200, "POST", path + "/status", owner_token, {{"status", "disabled"}});
  EXPECT_EQ(call(t, "DELETE", path, owner_token)->status, 204);
  // After deletion the rule's routes answer 404.
  EXPECT_EQ(call(t, "GET", path + "/executions", owner_token)->status, 404);

  // Exactly one automation.enabled event, the administrator's; the refused manager and viewer
  // attempts wrote none.
  const auto enabled = audit_of(t, owner_token, "automation.enabled");
  ASSERT_EQ(enabled.size(), 1u);
  EXPECT_EQ(enabled[0]["severity"], "warning");
  EXPECT_EQ(enabled[0]["entity_label"], "Guarded");
  EXPECT_EQ(audit_of(t, owner_token, "automation.disabled").size(), 1u);
  EXPECT_EQ(audit_of(t, owner_token, "automation.deleted")[0]["severity"], "warning");
  // Two creations, "Guarded" and "Mine"; the agent's refused create is not among them.
  EXPECT_EQ(audit_of(t, owner_token, "automation.created").size(), 2u);

  // Another organization sees none of it, and its rules never run on these changes.
  const auto other = register_other(t);
  const auto mine_path = automations + "/" + mine["id"].get<std::string>();
  // The new organization's list is empty.
  EXPECT_EQ(expect(t, 200, "GET", automations, other.access_token)["total"], 0);
  // Each route on another organization's rule answers 404, as if the rule did not exist.
  for (const auto& [method, suffix, body] : std::vector<std::tuple<std::string, std::string, json>>{
           {"POST", "/status", {{"status", "enabled"}}},
           {"POST", "/dry-run", {{"trigger_event", json::object()}}},
           {"GET", "/executions", nullptr},
           {"DELETE", "", nullptr}})
    EXPECT_EQ(call(t, method, mine_path + suffix, other.access_token, body)->status, 404)
        << method << suffix;
  // An enabled customer_created rule in the other organization gets no run from a customer created
  // in the owner's organization.
  const auto theirs = enabled_rule(t, other.access_token, "Theirs", "customer_created");
  new_customer(t, owner_token, "Not Theirs");
  EXPECT_EQ(executions_of(t, other.access_token, theirs).size(), 0u);
}

}  // namespace
}  // namespace corvel::testing
