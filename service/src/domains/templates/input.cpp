/*
 * Reads message-template fields from a request body, checks them, and finds and fills the body's
 * {{key}} placeholders. read_fields merges a request over a template, and check then validates the
 * result in a fixed order. render first makes sure every placeholder has a non-blank value, then
 * builds the output in one left-to-right pass over the original body. placeholder_at is the one
 * parser used by both placeholders and render, so they always agree on what a placeholder is.
 */
#include "domains/templates/input.hpp"

#include <algorithm>

#include "http/problem.hpp"
#include "util/text.hpp"

namespace corvel::templates {
namespace {

// ASCII only, so accented or other non-ASCII letters are never word characters.
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_character(char c) { return is_lower(c) || is_upper(c) || is_digit(c) || c == '_'; }

// en, sw, en-KE: two lower-case letters, then optionally a hyphen and two capitals.
bool is_language(std::string_view code) {
  // Examples: "en" and "en-KE" pass. "en-ke" fails on the lower-case region, and "eng" fails on
  // its length.
  if (code.size() != 2 && code.size() != 5) return false;
  if (!is_lower(code[0]) || !is_lower(code[1])) return false;
  return code.size() == 2 || (code[2] == '-' && is_upper(code[3]) && is_upper(code[4]));
}

bool is_word(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), is_word_character);
}

// Text that may be blank: a blank (or null) value reads as empty, for the rules to refuse in
// their own words.
std::string loose_text(const http::body& b, std::string_view field, bool multiline) {
  return b.optional_text(field, {.multiline = multiline}).value_or("");
}

// The placeholder whose "{{" starts at `at`: its key, or empty when none starts there.
std::string_view placeholder_at(std::string_view body, std::size_t at) {
  // Near the end of the body fewer than two characters are compared, which never equals "{{".
  if (body.compare(at, 2, "{{") != 0) return {};
  auto end = at + 2;
  while (end < body.size() && is_word_character(body[end])) ++end;
  // Example: in "Hi {{name}}!" with at = 3, end stops at 9 on the first "}", giving "name". "{{}}"
  // and "{{a b}}" yield nothing: one has no key, and in the other a space comes before "}}".
  if (end == at + 2 || body.compare(end, 2, "}}") != 0) return {};
  return body.substr(at + 2, end - at - 2);
}

}  // namespace

void read_fields(const http::body& b, message_template& into) {
  // Name and body may be set empty here; check refuses them with its own message.
  if (b.has("name")) into.name = loose_text(b, "name", false);
  if (b.has("body")) into.body = loose_text(b, "body", true);
  if (b.given("language")) into.language = loose_text(b, "language", false);
  if (b.given("category")) into.category = b.choice("category", categories);
  if (b.given("status")) into.status = b.choice("status", statuses);
  if (b.given("variables")) {
    // As the editor reads its comma-separated text: blank names are no names.
    into.variables.clear();
    for (auto& name : b.texts("variables"))
      if (!name.empty()) into.variables.push_back(std::move(name));
  }
}

// The order matters: the first failing rule decides the message. The count check runs before the
// pairwise scan, which keeps that scan to at most 20 names.
void check(const message_template& t) {
  if (t.name.empty()) throw http::refused_field("name", "Template name is required.");
  if (!is_language(t.language))
    throw http::refused_field("language",
                              "Language must use a supported code such as en or en-KE.");
  if (t.body.empty()) throw http::refused_field("body", "Template body is required.");
  if (t.variables.size() > max_variables)
    throw http::refused_field("variables", "Templates can define at most 20 variables.");
  // Names are compared without letter case, so "Name" and "name" clash.
  for (std::size_t i = 0; i < t.variables.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (text::lower(t.variables[i]) == text::lower(t.variables[j]))
        throw http::refused_field("variables", "Variable names must be unique.");
  if (!std::all_of(t.variables.begin(), t.variables.end(),
                   [](const std::string& v) { return is_word(v); }))
    throw http::refused_field("variables",
                              "Variable names may only contain letters, numbers, and underscores.");
  if (text::length(t.name) > max_name)
    throw http::invalid_field("name",
                              "must be at most " + std::to_string(max_name) + " characters");
  if (text::length(t.body) > max_body)
    throw http::invalid_field("body",
                              "must be at most " + std::to_string(max_body) + " characters");
}

std::vector<std::string> placeholders(std::string_view body) {
  std::vector<std::string> keys;
  // Searching again from at + 1 handles runs of braces. In "{{{x}}", position 0 yields nothing
  // because a brace follows, and position 1 yields "x".
  for (std::size_t at = body.find("{{"); at != std::string_view::npos;
       at = body.find("{{", at + 1)) {
    const auto key = placeholder_at(body, at);
    if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end())
      keys.emplace_back(key);
  }
  return keys;
}

std::string render(std::string_view body, const std::map<std::string, std::string>& values) {
  for (const auto& key : placeholders(body)) {
    auto found = values.find(key);
    // A value that is only whitespace counts as missing.
    if (found == values.end() || text::trim(found->second).empty())
      throw http::refused_field("variables", "Fill in {{" + key + "}}.");
  }
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = body.find("{{"); at != std::string_view::npos;
       at = body.find("{{", at + 1)) {
    const auto key = placeholder_at(body, at);
    if (key.empty()) continue;
    out.append(body.substr(copied, at - copied));
    // at() cannot throw here, because the first loop checked every key.
    out += values.at(std::string(key));
    // Example: for "Hi {{name}}!" at = 3, so copied = 3 + 4 + 4 = 11, the "!". Setting at to 10
    // makes the next search start at 11, just past "}}".
    copied = at + key.size() + 4;
    at = copied - 1;
  }
  // Copies whatever follows the last placeholder, or the whole body if there was none.
  out.append(body.substr(copied));
  return out;
}

}  // namespace corvel::templates
