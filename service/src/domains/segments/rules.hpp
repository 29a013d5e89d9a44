#pragma once
// Segment rules: an allow-list of fields and operators, each mapped to a fixed SQL fragment.
// What people type only ever reaches SQLite as a bound parameter.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "http/body.hpp"

namespace corvel::segments {

struct rule {
  std::string field;
  std::string op;
  std::string value;  // trimmed
};

// Reads and checks body[field] as a rule list; refusals name the rule ("Rule 2: Order count
// does not support contains.") with the field "rules".
std::vector<rule> read_rules(const http::body& body, const char* field = "rules");

// Checks rules that were read back from storage or built in code; throws like read_rules.
void check_rules(const std::vector<rule>& rules);

nlohmann::json rules_json(const std::vector<rule>& rules);
std::vector<rule> rules_from_json(const nlohmann::json& list);

// How many customers of the organization match every rule (and are not archived, unless a rule
// names archived), counted now.
std::int64_t count_matching(db::connection& db, const std::string& organization_id,
                            const std::vector<rule>& rules, std::int64_t now_ms);

}  // namespace corvel::segments
