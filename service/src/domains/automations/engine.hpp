#pragma once
// Running automations. A domain calls observe() once its change has committed; every enabled
// rule of the organization with that trigger runs then, each recorded as an execution. A rule
// that fails is marked failed on its execution and never undoes the change that fired it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel {
struct app;
}

namespace corvel::automations {

// The triggers people can choose, in the order the screen lists them.
const std::vector<std::string_view>& triggers();

struct action {
  std::string type;  // write_audit_event | create_task
  nlohmann::json params = nlohmann::json::object();
};

// Reads body["actions"] (absent: one write_audit_event), refusing anything off the allow-list.
std::vector<action> read_actions(const nlohmann::json& body);
nlohmann::json actions_json(const std::vector<action>& actions);
std::vector<action> actions_from_json(const nlohmann::json& list);

// After a change committed: runs the organization's enabled rules for the trigger on the
// record (entity_type "customer", "task", "order", "ticket" or "conversation"). Uses the
// caller's connection, which must be outside any transaction. Never throws, and does nothing
// while an automation's own action is running, so rules never fire each other.
void observe(app& a, db::connection& db, const std::string& organization_id,
             std::string_view trigger, std::string_view entity_type, const std::string& entity_id,
             const std::string& label) noexcept;

struct dry_run_result {
  bool matched = false;
  std::vector<std::string> actions_would_execute;
  std::vector<std::string> validation_errors;
};

struct rule_view {
  std::string organization_id;
  std::string name;
  std::string trigger_type;
  nlohmann::json conditions;
  std::vector<action> actions;
};

// What the rule would do on the sample event, reading only: no execution, no audit event.
dry_run_result dry_run(db::connection& db, const rule_view& rule, const nlohmann::json& event);

}  // namespace corvel::automations
