/*
 * Checks a JSON request body once and then reads it field by field. The public constructor caps
 * the size, turns a blank body into an empty object, parses, requires an object, and sweeps the
 * whole tree for control characters. Each reader looks its field up through find(), which treats
 * null like absent. It checks the type and range and throws an error that names the field through
 * name_of(). objects() and object() wrap subtrees in child bodies whose prefix carries the path,
 * so nested refusals read like "items[0].label"; children skip the root checks because their
 * subtree was already swept.
 */
#include "http/body.hpp"

#include <algorithm>
#include <cstdint>

#include "http/problem.hpp"
#include "util/clock.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace corvel::http {

namespace {
// The server admits larger bodies for media uploads; a JSON body never needs this much.
constexpr std::size_t max_json_body = 1024 * 1024;

api_error control_characters(const std::string& name) {
  return bad_request(name + ": must not contain control characters");
}

// Refuses control characters anywhere in the body, before any field is read. Tab and line
// feed pass here; a single-line field refuses them when it is read.
void refuse_control_characters(const nlohmann::json& value, const std::string& name) {
  // The second argument true lets tab and line feed through, as with a multiline text_rule.
  if (value.is_string()) {
    if (text::has_control(value.get_ref<const std::string&>(), true))
      throw control_characters(name.empty() ? "Request body" : name);
  } else if (value.is_array()) {
    // Array items are named by index and object members by dotted key, so a bad value deep in the
    // tree is reported as, say, "lines[1].note".
    for (std::size_t i = 0; i < value.size(); ++i)
      refuse_control_characters(value[i], name + "[" + std::to_string(i) + "]");
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      if (text::has_control(key))
        throw bad_request("Request body: field names must not contain control characters");
      refuse_control_characters(item, name.empty() ? key : name + "." + key);
    }
  }
}

// {"open", "closed"} gives "must be one of open, closed".
std::string one_of(std::initializer_list<std::string_view> allowed) {
  std::string list;
  for (auto choice : allowed) {
    if (!list.empty()) list += ", ";
    list += choice;
  }
  return "must be one of " + list;
}

}  // namespace

body::body(const httplib::Request& req) {
  // The size is checked before parsing, so an oversized body is never parsed.
  if (req.body.size() > max_json_body) throw api_error(413, "Request body too large");
  // A body of only blanks reads as {}, so the first required field is what gets reported.
  if (text::trim(req.body).empty()) {
    value_ = nlohmann::json::object();
    return;
  }
  // Parsing with exceptions off yields a discarded value on bad JSON, which the next line turns
  // into a 400.
  value_ = nlohmann::json::parse(req.body, nullptr, false);
  if (value_.is_discarded()) throw bad_request("Request body is not valid JSON");
  // Valid JSON that is not an object, an array for example, is a 422, not a 400.
  if (!value_.is_object()) throw api_error(422, "Request body must be a JSON object");
  refuse_control_characters(value_, {});
}

// Used only for subtrees of an already checked root, so the size, parse and control checks are
// skipped.
body::body(nlohmann::json value, std::string prefix)
    : value_(std::move(value)), prefix_(std::move(prefix)) {}

// With prefix "custom_fields[2]" and field "label" this gives "custom_fields[2].label".
std::string body::name_of(std::string_view field) const {
  return prefix_.empty() ? std::string(field) : prefix_ + "." + std::string(field);
}

// Both absent and null give nullptr here; has() uses contains() to tell them apart.
const nlohmann::json* body::find(std::string_view field) const {
  auto it = value_.find(field);
  if (it == value_.end() || it->is_null()) return nullptr;
  return &*it;
}

bool body::has(std::string_view field) const { return value_.contains(field); }

bool body::given(std::string_view field) const { return find(field) != nullptr; }

std::vector<std::string> body::fields() const {
  std::vector<std::string> names;
  for (const auto& [key, value] : value_.items()) names.push_back(key);
  return names;
}

// The pointer refers into value_ and stays valid only while this body lives.
const std::string* body::string_at(std::string_view field) const {
  const auto* v = find(field);
  if (v == nullptr) return nullptr;
  if (!v->is_string()) throw invalid_field(name_of(field), "must be a string");
  return &v->get_ref<const std::string&>();
}

std::optional<std::string> body::optional_text(std::string_view field, text_rule rule) const {
  const auto* raw = string_at(field);
  if (raw == nullptr) return std::nullopt;
  // Blank is no text whether or not the surrounding blanks are kept: a password of spaces is
  // not a password.
  if (text::trim(*raw).empty()) return std::nullopt;
  // Control and length checks run on the trimmed text, so "  ab " counts 2 characters; with trim
  // off it counts 5.
  auto value = rule.trim ? text::trim(*raw) : *raw;
  const auto name = name_of(field);
  if (text::has_control(value, rule.multiline)) throw control_characters(name);
  const auto length = text::length(value);
  // A min or max of 0 disables that bound.
  if (rule.min > 0 && length < rule.min)
    throw invalid_field(name, "must be at least " + std::to_string(rule.min) + " characters");
  if (rule.max > 0 && length > rule.max)
    throw invalid_field(name, "must be at most " + std::to_string(rule.max) + " characters");
  return value;
}

// Blank text reached nullopt above, so here it is refused as "is required".
std::string body::text(std::string_view field, text_rule rule) const {
  auto value = optional_text(field, rule);
  if (!value) throw invalid_field(name_of(field), "is required");
  return std::move(*value);
}

// A wrong type and a word outside the list get the same message, which lists the allowed words.
// Matching is exact, so case matters.
std::string body::choice(std::string_view field, std::initializer_list<std::string_view> allowed,
                         std::optional<std::string_view> fallback) const {
  const auto* v = find(field);
  if (v == nullptr) {
    if (fallback) return std::string(*fallback);
    throw invalid_field(name_of(field), "is required");
  }
  if (v->is_string()) {
    const auto& word = v->get_ref<const std::string&>();
    if (std::find(allowed.begin(), allowed.end(), word) != allowed.end()) return word;
  }
  throw invalid_field(name_of(field), one_of(allowed));
}

// Unlike optional_text, a blank string is refused rather than read as null. The id is returned
// untrimmed.
std::optional<std::string> body::optional_id(std::string_view field) const {
  const auto* v = find(field);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string() || text::trim(v->get_ref<const std::string&>()).empty())
    throw invalid_field(name_of(field), "must be an id or null");
  if (text::has_control(v->get_ref<const std::string&>())) throw control_characters(name_of(field));
  return v->get<std::string>();
}

// Repeats are dropped before the count is checked. ["a","a","b"] with max_count 2 passes, but with
// keep_repeats it holds 3 ids and is refused.
std::vector<std::string> body::ids(std::string_view field, std::size_t max_count,
                                   bool keep_repeats) const {
  const auto* v = find(field);
  if (v == nullptr) return {};
  const auto name = name_of(field);
  if (!v->is_array()) throw invalid_field(name, "must be a list of ids");
  std::vector<std::string> ids;
  for (const auto& item : *v) {
    if (!item.is_string() || text::trim(item.get_ref<const std::string&>()).empty())
      throw invalid_field(name, "must be a list of ids");
    auto id = item.get<std::string>();
    if (text::has_control(id)) throw control_characters(name);
    if (keep_repeats || std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(std::move(id));
  }
  if (ids.size() > max_count)
    throw invalid_field(name, "may hold at most " + std::to_string(max_count) + " ids");
  return ids;
}

std::int64_t body::number(std::string_view field, std::int64_t low, std::int64_t high,
                          std::optional<std::int64_t> fallback) const {
  const auto* v = find(field);
  // The fallback is returned without the range check.
  if (v == nullptr && fallback) return *fallback;
  const auto name = name_of(field);
  if (v == nullptr) throw invalid_field(name, "is required");
  // Whole numbers only: 2.0 is refused like 2.5, and nothing beyond 64 bits gets through.
  const bool whole =
      v->is_number_integer() &&
      !(v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX));
  // A value that is not whole is never read as an integer; the 0 only fills the variable before
  // the throw.
  const auto value = whole ? v->get<std::int64_t>() : 0;
  if (!whole || value < low || value > high)
    throw invalid_field(
        name, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

// Only JSON true and false count; the string "true" is refused.
bool body::flag(std::string_view field, bool fallback) const {
  const auto* v = find(field);
  if (v == nullptr) return fallback;
  if (!v->is_boolean()) throw invalid_field(name_of(field), "must be true or false");
  return v->get<bool>();
}

std::optional<std::int64_t> body::optional_instant(std::string_view field) const {
  const auto* v = find(field);
  if (v == nullptr) return std::nullopt;
  // A value that is not a string, a number for instance, is refused with the same instant_rule
  // wording.
  auto instant = v->is_string() ? parse_instant(v->get_ref<const std::string&>()) : std::nullopt;
  if (!instant) throw invalid_field(name_of(field), instant_rule);
  return instant;
}

std::optional<std::int64_t> body::optional_money(std::string_view field) const {
  const auto* v = find(field);
  if (v == nullptr) return std::nullopt;
  // Booleans, arrays and objects leave minor empty and are refused below.
  std::optional<std::int64_t> minor;
  if (v->is_string())
    minor = money::parse(v->get_ref<const std::string&>());
  else if (v->is_number())
    // A number is read from its shortest text that reads back the same: 0.1 is "0.1" and
    // 1.005 is "1.005" (refused), so no binary fraction ever becomes an amount.
    minor = money::parse(v->dump());
  if (!minor)
    throw invalid_field(name_of(field),
                        "must be an amount from 0 to 999999999999.99 with at most two decimals");
  return minor;
}

// Each child body copies its item and carries "field[i]" as its prefix.
std::vector<body> body::objects(std::string_view field) const {
  const auto* v = find(field);
  if (v == nullptr) return {};
  const auto name = name_of(field);
  if (!v->is_array()) throw invalid_field(name, "must be a list of objects");
  std::vector<body> items;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const auto at = name + "[" + std::to_string(i) + "]";
    if (!(*v)[i].is_object()) throw invalid_field(at, "must be an object");
    items.push_back(body((*v)[i], at));
  }
  return items;
}

// Items get no length limit; only control characters are checked, after trimming.
std::vector<std::string> body::texts(std::string_view field) const {
  const auto* v = find(field);
  if (v == nullptr) return {};
  const auto name = name_of(field);
  if (!v->is_array()) throw invalid_field(name, "must be a list of text");
  std::vector<std::string> out;
  for (const auto& item : *v) {
    if (!item.is_string()) throw invalid_field(name, "must be a list of text");
    auto value = text::trim(item.get_ref<const std::string&>());
    if (text::has_control(value)) throw control_characters(name);
    out.push_back(std::move(value));
  }
  return out;
}

body body::object(std::string_view field) const {
  const auto* v = find(field);
  // An absent or null object still gets its prefix, so a required field inside is reported as
  // "field.part is required".
  if (v == nullptr) return body(nlohmann::json::object(), name_of(field));
  if (!v->is_object()) throw invalid_field(name_of(field), "must be an object");
  return body(*v, name_of(field));
}

}  // namespace corvel::http
