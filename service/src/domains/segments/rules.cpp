/*
 * Validates segment rules and turns them into one SQL COUNT over an organization's customers. The
 * fields and operators tables, together with supports, define which field, operator and value
 * combinations are accepted. check_rule refuses others with a 422 that names the rule's 1-based
 * position. add_rule assumes a rule has already passed check_rule. It appends an AND-ed WHERE
 * fragment and collects bound arguments through query::arg, so rule values never become SQL text.
 * count_matching validates, composes and binds the query.
 */
#include "domains/segments/rules.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <variant>

#include "http/problem.hpp"
#include "util/clock.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace corvel::segments {
namespace {

// The kind decides both which operators a field accepts and how its value text is parsed.
enum class kind { text, flag, whole, money, days };

struct field_spec {
  std::string_view name;
  std::string_view label;
  kind type;
};

// name is what a client sends as "field"; label is used in refusal messages.
constexpr std::array fields{
    field_spec{"tag", "Tag", kind::text},
    field_spec{"city", "City", kind::text},
    field_spec{"assignedAgent", "Assigned agent", kind::text},
    field_spec{"archived", "Archived", kind::flag},
    field_spec{"orderCount", "Order count", kind::whole},
    field_spec{"totalSpend", "Total spend", kind::money},
    field_spec{"lastActivityDays", "Days since last activity", kind::days},
};

struct operator_spec {
  std::string_view name;
  std::string_view label;  // lower case, as a refusal reads it
};

constexpr std::array operators{
    operator_spec{"equals", "equals"},       operator_spec{"not_equals", "does not equal"},
    operator_spec{"contains", "contains"},   operator_spec{"greater_than", "greater than"},
    operator_spec{"less_than", "less than"},
};

// For example, "orderCount contains 3" is refused as "Order count does not support contains", and
// Archived only allows equals and not_equals.
bool supports(kind type, std::string_view op) {
  switch (type) {
    case kind::text:
      return op == "equals" || op == "not_equals" || op == "contains";
    case kind::flag:
      return op == "equals" || op == "not_equals";
    case kind::whole:
    case kind::money:
    case kind::days:
      return op == "equals" || op == "not_equals" || op == "greater_than" || op == "less_than";
  }
  // Reached only for a value outside the enum, which is treated as unsupported.
  return false;
}

// Matching is exact and case-sensitive; nullptr means the name is not one of the fields.
const field_spec* field_of(std::string_view name) {
  const auto it = std::find_if(fields.begin(), fields.end(),
                               [&](const field_spec& f) { return f.name == name; });
  return it == fields.end() ? nullptr : &*it;
}

const operator_spec* operator_of(std::string_view name) {
  const auto it = std::find_if(operators.begin(), operators.end(),
                               [&](const operator_spec& o) { return o.name == name; });
  return it == operators.end() ? nullptr : &*it;
}

// Whole numbers up to nine digits: a count or a number of days, never negative.
std::optional<std::int64_t> whole_number(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int64_t n = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  return n;
}

// Letter case is ignored, so "TRUE" and "False" are accepted; anything else has no value.
std::optional<bool> flag_of(std::string_view text) {
  const auto word = text::lower(text);
  if (word == "true") return true;
  if (word == "false") return false;
  return std::nullopt;
}

// rest carries its own punctuation, giving messages like "Rule 2: unknown field." or "Rule 3 needs
// a value."
[[noreturn]] void refuse(std::size_t n, const std::string& rest) {
  throw http::api_error(422, "Rule " + std::to_string(n) + rest);
}

// The checks run in order: field, operator, non-empty value, field-operator support, then value
// format. A rule is refused at the first one that fails.
void check_rule(const rule& r, std::size_t n) {
  const auto* f = field_of(r.field);
  if (f == nullptr) refuse(n, ": unknown field.");
  const auto* o = operator_of(r.op);
  if (o == nullptr) refuse(n, ": unknown operator.");
  if (r.value.empty()) refuse(n, " needs a value.");
  if (!supports(f->type, r.op))
    refuse(n, ": " + std::string(f->label) + " does not support " + std::string(o->label) + ".");
  switch (f->type) {
    case kind::text:
      break;
    case kind::flag:
      // The message names Archived directly because it is the only field of kind flag.
      if (!flag_of(r.value)) refuse(n, ": Archived is true or false.");
      break;
    case kind::whole:
    case kind::days:
      if (!whole_number(r.value)) refuse(n, ": " + std::string(f->label) + " needs a number.");
      break;
    case kind::money:
      if (!money::parse(r.value)) refuse(n, ": " + std::string(f->label) + " needs a number.");
      break;
  }
}

// The WHERE clause under construction and its parameters, ?1 being the organization.
struct query {
  std::string where;
  std::vector<std::variant<std::string, std::int64_t>> args;

  std::string arg(std::variant<std::string, std::int64_t> value) {
    args.push_back(std::move(value));
    return "?" + std::to_string(args.size());
  }
};

// Only reached with operators that check_rule allowed for these kinds, so "contains" never arrives
// and the final fallback stands for less_than.
std::string_view sql_operator(std::string_view op) {
  if (op == "equals") return "=";
  if (op == "not_equals") return "<>";
  if (op == "greater_than") return ">";
  return "<";
}

// The order figures are kept on the customer by the database (schema step 19); a customer
// without orders holds 0.
void order_figure(query& q, std::string_view column, const std::string& op, std::int64_t value) {
  // The column name comes only from the fixed strings in add_rule; the compared value is always a
  // bound argument.
  q.where +=
      " AND c." + std::string(column) + " " + std::string(sql_operator(op)) + " " + q.arg(value);
}

// 86,400,000 milliseconds.
constexpr std::int64_t day_ms = 24LL * 60 * 60 * 1000;

void add_rule(query& q, const rule& r, std::int64_t now_ms) {
  const auto& op = r.op;
  // A tag matches by name ignoring case, or by exact id. not_equals keeps customers that have no
  // matching tag, including untagged ones.
  if (r.field == "tag") {
    std::string match;
    if (op == "contains") {
      match = "t.name LIKE " + q.arg(text::like_contains(r.value)) + " ESCAPE '\\'";
    } else {
      const auto p = q.arg(r.value);
      match = "(t.name = " + p + " COLLATE NOCASE OR t.id = " + p + ")";
    }
    // The tag subquery reuses ?1 so only the organization's own tags can match.
    q.where += op == "not_equals" ? " AND c.id NOT IN (" : " AND c.id IN (";
    q.where +=
        "SELECT ct.customer_id FROM tags t JOIN customer_tags ct ON ct.tag_id = t.id "
        "WHERE t.organization_id = ?1 AND " +
        match + ")";
  } else if (r.field == "city") {
    // customer_cities holds the value of each field labelled "City", kept by the database.
    std::string match;
    // The LIKE pattern comes from text::like_contains and is matched with a backslash escape, so
    // wildcards in the user's text stay literal.
    if (op == "contains")
      match = "city LIKE " + q.arg(text::like_contains(r.value)) + " ESCAPE '\\'";
    else
      match = "city = " + q.arg(r.value) + " COLLATE NOCASE";
    // One index lookup per candidate: cheaper than listing every customer of a common city.
    q.where += op == "not_equals" ? " AND NOT EXISTS (" : " AND EXISTS (";
    q.where += "SELECT 1 FROM customer_cities WHERE customer_seq = c.seq AND " + match + ")";
  } else if (r.field == "assignedAgent") {
    std::string match;
    if (op == "contains") {
      match = "u.display_name LIKE " + q.arg(text::like_contains(r.value)) + " ESCAPE '\\'";
    } else {
      const auto p = q.arg(r.value);
      // One placeholder serves both branches, so the value may be a membership id or a display
      // name compared without regard to letter case.
      match = "(m.id = " + p + " OR u.display_name = " + p + " COLLATE NOCASE)";
    }
    const std::string members =
        "SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id "
        "WHERE m.organization_id = ?1 AND " +
        match;
    // SQL's NOT IN yields NULL for a NULL assigned_membership_id, which would drop unassigned
    // customers, so they are included explicitly for not_equals.
    q.where += op == "not_equals" ? " AND (c.assigned_membership_id IS NULL OR "
                                    "c.assigned_membership_id NOT IN (" +
                                        members + "))"
                                  : " AND c.assigned_membership_id IN (" + members + ")";
  } else if (r.field == "archived") {
    // The dereference is valid because check_rule already confirmed the value parses as a flag;
    // true and false become 1 and 0.
    const auto p = q.arg(std::int64_t{*flag_of(r.value) ? 1 : 0});
    q.where += " AND c.is_archived " + std::string(sql_operator(op)) + " " + p;
  } else if (r.field == "orderCount") {
    order_figure(q, "order_count", op, *whole_number(r.value));
  } else if (r.field == "totalSpend") {
    // The parsed money value is compared with total_spend_minor as returned by money::parse.
    order_figure(q, "total_spend_minor", op, *money::parse(r.value));
  } else if (r.field == "lastActivityDays") {
    // floor((now - last activity) / day) compared with n, as a range of stored times (which
    // share one width, so comparing the text compares the instants).
    const auto n = *whole_number(r.value);
    // Worked case with n = 3: newest is now minus 3 days and oldest is now minus 4 days. equals
    // keeps last activity in (oldest, newest], i.e. 3 to just under 4 days ago. greater_than keeps
    // activity 4 or more days ago, and less_than keeps activity under 3 days ago.
    const auto newest = iso_time_ms(now_ms - n * day_ms);        // n whole days ago
    const auto oldest = iso_time_ms(now_ms - (n + 1) * day_ms);  // n + 1 whole days ago
    if (op == "greater_than") {
      q.where += " AND c.last_activity_at <= " + q.arg(oldest);
    } else if (op == "less_than") {
      q.where += " AND c.last_activity_at > " + q.arg(newest);
    } else {
      const auto from = q.arg(oldest);
      const auto to = q.arg(newest);
      const std::string within =
          "(c.last_activity_at > " + from + " AND c.last_activity_at <= " + to + ")";
      // A customer with no last_activity_at compares as NULL, so it matches neither the range nor
      // its NOT.
      q.where += op == "equals" ? " AND " + within : " AND NOT " + within;
    }
  }
}

}  // namespace

// Positions are 1-based so refusals read "Rule 1" for the first rule.
void check_rules(const std::vector<rule>& rules) {
  for (std::size_t i = 0; i < rules.size(); ++i) check_rule(rules[i], i + 1);
}

// Missing parts become empty strings, so check_rule refuses them with its specific message, for
// example an absent field as unknown. The rule limit is enforced only after all items have been
// read.
std::vector<rule> read_rules(const http::body& body, const char* field) {
  constexpr std::size_t max_rules = 20;
  std::vector<rule> rules;
  for (const auto& item : body.objects(field)) {
    rule r;
    r.field = item.optional_text("field", {.max = 40}).value_or("");
    r.op = item.optional_text("operator", {.max = 40}).value_or("");
    r.value = item.optional_text("value", {.max = 200}).value_or("");
    rules.push_back(std::move(r));
  }
  // The message states the limit as text, so it must change together with max_rules.
  if (rules.size() > max_rules) throw http::api_error(422, "A segment has at most 20 rules.");
  check_rules(rules);
  return rules;
}

// This is the stored and returned shape; the member op is written under the key "operator".
nlohmann::json rules_json(const std::vector<rule>& rules) {
  auto list = nlohmann::json::array();
  for (const auto& r : rules)
    list.push_back({{"field", r.field}, {"operator", r.op}, {"value", r.value}});
  return list;
}

// A non-array gives an empty list, and a missing key reads as an empty string.
std::vector<rule> rules_from_json(const nlohmann::json& list) {
  std::vector<rule> rules;
  if (!list.is_array()) return rules;
  for (const auto& item : list)
    rules.push_back({item.value("field", ""), item.value("operator", ""), item.value("value", "")});
  return rules;
}

// Stored rules are validated again, because add_rule dereferences parsed values that only
// check_rule guarantees. With no rules this counts every non-archived customer of the
// organization.
std::int64_t count_matching(db::connection& db, const std::string& organization_id,
                            const std::vector<rule>& rules, std::int64_t now_ms) {
  check_rules(rules);
  query q;
  // The organization is reserved as ?1 before any rule adds arguments, because the rule subqueries
  // refer to ?1.
  q.arg(organization_id);
  const bool names_archived =
      std::any_of(rules.begin(), rules.end(), [](const rule& r) { return r.field == "archived"; });
  // Archived customers are left out unless some rule names archived. With "archived equals true"
  // only archived customers are counted.
  if (!names_archived) q.where += " AND c.is_archived = 0";
  for (const auto& r : rules) add_rule(q, r, now_ms);
  auto st = db.prepare("SELECT COUNT(*) FROM customers c WHERE c.organization_id = ?1" + q.where);
  for (std::size_t i = 0; i < q.args.size(); ++i) {
    const auto index = static_cast<int>(i + 1);
    // std::visit picks the string or integer bind overload for each argument's held type.
    std::visit([&](const auto& v) { st.bind(index, v); }, q.args[i]);
  }
  // Falls back to 0 if the query yields no row.
  return st.step() ? st.integer(0) : 0;
}

}  // namespace corvel::segments
