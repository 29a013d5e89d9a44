#include "domains/customers/search.hpp"

#include <cctype>
#include <vector>

#include "util/text.hpp"

namespace corvel::customers {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits, spaces and the punctuation people put in phone numbers, with at least one digit.
bool looks_like_phone(std::string_view text) {
  bool digit = false;
  for (char c : text) {
    if (is_digit(c)) {
      digit = true;
    } else if (c != ' ' && c != '+' && c != '-' && c != '(' && c != ')' && c != '.') {
      return false;
    }
  }
  return digit;
}

std::string digits_of(std::string_view text) {
  std::string out;
  for (char c : text)
    if (is_digit(c)) out.push_back(c);
  return out;
}

// One FTS5 string: the text in double quotes, inner quotes doubled, so nothing the user
// types is read as query syntax.
std::string fts_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  for (char c : text) {
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      if (!current.empty()) words.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

}  // namespace

std::string normalise_phone(std::string_view typed) {
  const auto trimmed = text::trim(typed);
  std::string out;
  for (char c : trimmed)
    if (is_digit(c) || c == '+') out.push_back(c);
  if (out.starts_with("254")) out.insert(out.begin(), '+');
  return out;
}

std::string phone_key(std::string_view normalised) {
  if (normalised.find('+', 1) != std::string_view::npos) return {};
  std::string digits = digits_of(normalised);
  if (!normalised.starts_with('+')) {
    // Kenyan numbers written the local way: 0712345678, or 712345678 without the trunk 0.
    if (digits.size() == 10 && digits[0] == '0')
      digits = "254" + digits.substr(1);
    else if (digits.size() == 9 && (digits[0] == '7' || digits[0] == '1'))
      digits = "254" + digits;
  }
  if (digits.size() < 8 || digits.size() > 15) return {};
  return digits;
}

std::string phone_search_forms(std::string_view key) {
  std::string forms(key);
  if (key.starts_with("254") && key.size() > 3) forms += " 0" + std::string(key.substr(3));
  return forms;
}

std::optional<search_plan> plan_search(std::string_view raw) {
  const auto text = text::trim(raw);
  if (text.empty()) return std::nullopt;
  search_plan plan;
  // A whole text that reads as a phone number is one run of digits, whatever the spacing:
  // "0712 345 678" finds 0712345678, "+254 712" finds 254712…
  if (looks_like_phone(text)) {
    const auto digits = digits_of(text);
    if (digits.size() >= 3) {
      plan.match = "phone_search : " + fts_quoted(digits);
      return plan;
    }
  }
  // Otherwise every word of three characters or more must appear somewhere (name, e-mail or
  // phone); shorter words cannot be looked up by trigram and are left out.
  std::string match;
  for (const auto& word : words_of(text)) {
    std::string needle = looks_like_phone(word) ? digits_of(word) : word;
    if (text::length(needle) < 3) continue;
    if (!match.empty()) match += " AND ";
    match += fts_quoted(needle);
  }
  if (!match.empty()) {
    plan.match = std::move(match);
    return plan;
  }
  plan.name_prefix = text::lower(text);
  return plan;
}

}  // namespace corvel::customers
