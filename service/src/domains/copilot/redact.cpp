#include "domains/copilot/redact.hpp"

#include <cstddef>

namespace corvel::copilot {
namespace {

// ASCII only on purpose: bytes of other scripts count as neither letters nor digits here.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_local_part(char c) {
  return is_alnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool is_domain_part(char c) { return is_alnum(c) || c == '.' || c == '-'; }
bool is_phone_separator(char c) { return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')'; }

std::string redact_emails(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    if (at < copied) continue;
    std::size_t start = at;
    while (start > copied && is_local_part(text[start - 1])) --start;
    std::size_t end = at + 1;
    while (end < text.size() && is_domain_part(text[end])) ++end;
    while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-')) --end;
    const auto domain = text.substr(at + 1, end - at - 1);
    const auto dot = domain.rfind('.');
    bool top_level = dot != std::string_view::npos && dot > 0 && domain.size() - dot - 1 >= 2;
    for (std::size_t i = dot + 1; top_level && i < domain.size(); ++i)
      top_level = !is_digit(domain[i]) && domain[i] != '-';
    if (start == at || !top_level) continue;
    out.append(text.substr(copied, start - copied));
    out += "[email]";
    copied = end;
    at = end - 1;
  }
  out.append(text.substr(copied));
  return out;
}

// Whether the digits (and how they were written) look like a phone number rather than a
// date, an amount or a reference.
bool is_phone(const std::string& digits, bool plus, bool separated, bool parenthesis) {
  const auto n = digits.size();
  if (plus) return n >= 9 && n <= 15;
  if (digits.front() == '0') return n >= 9 && n <= 12;
  if (digits.starts_with("254")) return n == 12;
  if (parenthesis) return n >= 9 && n <= 15;
  return !separated && n >= 10 && n <= 15;
}

// A number starts after a blank or punctuation, never inside a word or straight after a
// digit joined by a dash, dot, slash or colon (the rest of a date or a reference).
bool may_start(std::string_view text, std::size_t at) {
  if (at == 0) return true;
  const char before = text[at - 1];
  return !is_alnum(before) && before != '-' && before != '.' && before != '/' && before != ':' &&
         before != '@';
}

std::string redact_phones(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (!(c == '+' || c == '(' || is_digit(c)) || !may_start(text, at)) {
      ++at;
      continue;
    }
    // Walk the run of digits and separators, remembering the longest ending that reads as a
    // phone number.
    const bool plus = c == '+';
    std::string digits;
    bool separated = false;
    bool parenthesis = c == '(';
    std::size_t best_end = 0;
    std::size_t i = plus || parenthesis ? at + 1 : at;
    std::size_t gap = 0;  // separators in a row
    for (; i < text.size(); ++i) {
      const char d = text[i];
      if (is_digit(d)) {
        digits.push_back(d);
        gap = 0;
        const bool boundary = i + 1 == text.size() || !is_alnum(text[i + 1]);
        if (boundary && is_phone(digits, plus, separated, parenthesis)) best_end = i + 1;
      } else if (is_phone_separator(d) && !digits.empty() && gap < 2) {
        separated = true;
        parenthesis = parenthesis || d == '(' || d == ')';
        ++gap;
      } else if (is_phone_separator(d) && digits.empty() && gap == 0 && d == ' ' && plus) {
        ++gap;  // "+ 254 …"
      } else {
        break;
      }
      if (digits.size() > 15) break;
    }
    if (best_end == 0) {
      ++at;  // digits inside this run cannot start a number (see may_start)
      continue;
    }
    out.append(text.substr(copied, at - copied));
    out += "[phone]";
    copied = at = best_end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string redact(std::string_view text) { return redact_phones(redact_emails(text)); }

}  // namespace corvel::copilot
