// Saved audiences and a few automations with some history: one rule thanking new customers
// that is switched on, one for new orders that was switched off after a failed run, and a
// draft.
#include <string>
#include <vector>

#include "domains/audit/audit.hpp"
#include "domains/automations/engine.hpp"
#include "domains/segments/rules.hpp"
#include "domains/tasks/repository.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"

namespace corvel::seed {
namespace {

using nlohmann::json;

// One saved audience. created_days becomes its creation time through ctx.days_ago.
struct demo_segment {
  const char* name;
  const char* description;
  std::vector<segments::rule> rules;
  double created_days;
};

// With N team members, "Unassigned leads" carries N + 1 rules: orderCount equals 0, plus one
// not_equals per member's full name.
std::vector<demo_segment> demo_segments() {
  // Nobody is "unassigned" by a rule of its own: not any member of the team is the same.
  std::vector<segments::rule> unassigned{{"orderCount", "equals", "0"}};
  for (const auto& m : demo_members())
    unassigned.push_back(
        {"assignedAgent", "not_equals", std::string(m.first_name) + " " + m.last_name});
  return {
      {"Nairobi repeat buyers",
       "Customers in Nairobi with more than one order that was not cancelled.",
       {{"city", "equals", "Nairobi"}, {"orderCount", "greater_than", "1"}},
       40.0},
      {"VIP with open tickets",
       "VIP customers who were in touch over the last two weeks, when most tickets are open.",
       {{"tag", "equals", "VIP"}, {"lastActivityDays", "less_than", "14"}},
       32.0},
      {"Lapsed 60 days",
       "Buyers who have not been in touch for more than 60 days: a win-back list.",
       {{"lastActivityDays", "greater_than", "60"}, {"orderCount", "greater_than", "0"}},
       21.0},
      {"Big spenders",
       "Completed orders worth more than KES 100,000 in all.",
       {{"totalSpend", "greater_than", "100000"}},
       12.0},
      {"Unassigned leads", "No orders yet and nobody on the team looking after them.", unassigned,
       3.0},
  };
}

// Each segment is passed to segments::check_rules before its insert. It is stored at version 1,
// with created_at and updated_at both set to ?7.
void add_segments(demo_context& ctx, const std::string& owner_id) {
  for (const auto& s : demo_segments()) {
    segments::check_rules(s.rules);  // a demo rule the service would refuse is a bug here
    const auto at = ctx.days_ago(s.created_days);
    ctx.db
        .prepare(R"sql(
          INSERT INTO segments (id, organization_id, name, description, rules, version,
            created_by_user_id, created_at, updated_at)
          VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7, ?7))sql")
        .bind_all(ctx.new_id(), ctx.organization_id, s.name, s.description,
                  segments::rules_json(s.rules).dump(), owner_id, at)
        .run();
  }
}

// For customers, customer_id repeats the row's own id, because the SELECT lists id twice.
struct record {
  std::string id;
  std::string label;
  std::string customer_id;
  std::string created_at;
};

// The SQL must take the organization as ?1 and the limit as ?2, and it must return four text
// columns in the order of record's fields.
std::vector<record> latest(demo_context& ctx, const char* sql, int n) {
  std::vector<record> out;
  auto st = ctx.db.prepare(sql);
  st.bind_all(ctx.organization_id, n);
  while (st.step()) out.push_back({st.text(0), st.text(1), st.text(2), st.text(3)});
  return out;
}

// A time that does not parse becomes 0, which would date the runs and tasks built from it at the
// start of the epoch.
std::int64_t ms_of(const std::string& iso) { return parse_instant(iso).value_or(0); }

// Conditions are always the empty list '[]', and the version is 1. The returned id is what add_run
// and the audit metadata refer to.
std::string insert_rule(demo_context& ctx, const std::string& owner_id, const char* name,
                        const char* description, const char* status, const char* trigger,
                        const std::vector<automations::action>& actions, double created_days) {
  const auto id = ctx.new_id();
  const auto at = ctx.days_ago(created_days);
  ctx.db
      .prepare(R"sql(
        INSERT INTO automations (id, organization_id, name, description, status, trigger_type,
          conditions, actions, version, created_by_user_id, created_at, updated_at)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, '[]', ?7, 1, ?8, ?9, ?9))sql")
      .bind_all(id, ctx.organization_id, name, description, status, trigger,
                automations::actions_json(actions).dump(), owner_id, at)
      .run();
  return id;
}

// One past run, a second long, and what it left behind on the rule.
std::string add_run(demo_context& ctx, const std::string& rule_id, const char* trigger,
                    const char* entity_type, const record& r,
                    const std::optional<std::string>& failure) {
  // The run starts 400 ms after the record was created and ends 1 s later. A customer created at T
  // ms gives a start of T + 400 and an end of T + 1400.
  const auto id = ctx.new_id();
  const auto started = ms_of(r.created_at) + 400;
  const auto finished = iso_time_ms(started + 1000);
  ctx.db
      .prepare(R"sql(
        INSERT INTO automation_executions (id, organization_id, automation_id, status,
          trigger_type, entity_type, entity_id, safe_error_summary, started_at, finished_at)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))sql")
      .bind_all(id, ctx.organization_id, rule_id, failure ? "failed" : "succeeded", trigger,
                entity_type, r.id, failure, iso_time_ms(started), finished)
      .run();
  // Every call overwrites the rule's last run and last error, so the run added last is the one the
  // rule shows.
  ctx.db.prepare("UPDATE automations SET last_run_at = ?2, last_error_summary = ?3 WHERE id = ?1")
      .bind_all(rule_id, finished, failure)
      .run();
  return id;
}

void add_automations(demo_context& ctx, const std::string& owner_id) {
  // Both queries return the newest records first: four customers and three orders.
  const auto customers = latest(ctx,
                                "SELECT id, display_name, id, created_at FROM customers "
                                "WHERE organization_id = ?1 ORDER BY created_at DESC LIMIT ?2",
                                4);
  const auto orders = latest(ctx,
                             "SELECT id, order_number, customer_id, created_at FROM orders "
                             "WHERE organization_id = ?1 ORDER BY created_at DESC LIMIT ?2",
                             3);

  const char* thank_name = "Thank new customers";
  const std::string thanks = "Welcome message noted for the new customer.";
  const auto thank = insert_rule(
      ctx, owner_id, thank_name, "Notes in the audit log each new customer the shop welcomes.",
      "enabled", "customer_created", {{"write_audit_event", {{"summary", thanks}}}}, 45.0);
  // Walks the customers oldest first, so the newest customer's run is added last and becomes the
  // rule's last_run_at.
  for (auto it = customers.rbegin(); it != customers.rend(); ++it) {
    const auto run = add_run(ctx, thank, "customer_created", "customer", *it, std::nullopt);
    audit::event e{.organization_id = ctx.organization_id,
                   .by = {"", std::string("Automation ") + thank_name},
                   .action = "automation.executed",
                   .entity_type = "customer",
                   .entity_id = it->id,
                   .entity_label = it->label,
                   .summary = thanks};
    e.metadata = {
        {"automation_id", thank}, {"execution_id", run}, {"trigger_type", "customer_created"}};
    // Stamped 500 ms after the customer's creation, which is 100 ms into the run that add_run
    // dated at +400 ms.
    audit::record(ctx.tx, ms_of(it->created_at) + 500, e);
  }

  const char* follow_name = "Confirm delivery for new orders";
  const auto follow = insert_rule(
      ctx, owner_id, follow_name, "A task to confirm the delivery details of every new order.",
      "disabled", "order_created",
      {{"create_task", {{"title", "Confirm delivery details"}, {"due_in_hours", 24}}}}, 30.0);
  // Counts i down from size − 1 to 0, which is oldest to newest. With three orders, orders[2] and
  // orders[1] succeed and get tasks, and orders[0], the newest, fails last. With no orders, the
  // loop body never runs.
  for (std::size_t i = orders.size(); i-- > 0;) {
    const auto& o = orders[i];
    // The failing run is added last, so its error summary is what stays on the rule. It gets no
    // task.
    if (i == 0) {
      // The latest run failed; the team switched the rule off to look into it.
      add_run(ctx, follow, "order_created", "order", o,
              "Action 1 (Create task) failed: the record could not be saved.");
      break;
    }
    const auto run = add_run(ctx, follow, "order_created", "order", o, std::nullopt);
    tasks::task t;
    t.id = ctx.new_id();
    t.organization_id = ctx.organization_id;
    t.title = "Confirm delivery details";
    t.description = "For " + o.label + ".";
    t.status = "completed";
    // Each task is created 900 ms after its order, due 24 hours after it and completed 3 hours
    // after it.
    t.created_at = t.updated_at = iso_time_ms(ms_of(o.created_at) + 900);
    t.due_at = iso_time_ms(ms_of(o.created_at) + 24 * 3'600'000);
    t.completed_at = iso_time_ms(ms_of(o.created_at) + 3 * 3'600'000);
    tasks::insert(ctx.db, t);
    // The customer link is set with a separate UPDATE after tasks::insert.
    ctx.db.prepare("UPDATE tasks SET customer_id = ?2 WHERE id = ?1")
        .bind_all(t.id, o.customer_id)
        .run();
    (void)run;
  }

  // The draft gets no runs, so its last_run_at is never set here.
  insert_rule(
      ctx, owner_id, "Ask for feedback after a resolved ticket",
      "Draft: a follow-up call two days after a ticket is resolved.", "draft", "ticket_resolved",
      {{"create_task", {{"title", "Ask how the fix worked out"}, {"due_in_hours", 48}}}}, 2.0);
}

}  // namespace

// Reads the latest customers and orders, so it must run after seed_customers and seed_orders. The
// owner is looked up with .at and must be in user_ids.
void seed_segments_and_automations(demo_context& ctx) {
  const auto owner_id = ctx.user_ids.at("wanjiru@savannahome.co.ke");
  add_segments(ctx, owner_id);
  add_automations(ctx, owner_id);
}

}  // namespace corvel::seed
