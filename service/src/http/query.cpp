#include "http/query.hpp"

#include <charconv>

#include "http/problem.hpp"

namespace corvel::http {

std::optional<std::string> query_text(const httplib::Request& req, const char* name) {
  if (!req.has_param(name)) return std::nullopt;
  auto value = req.get_param_value(name);
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<std::string> query_choice(const httplib::Request& req, const char* name,
                                        std::initializer_list<std::string_view> allowed) {
  auto value = query_text(req, name);
  if (!value) return std::nullopt;
  for (auto choice : allowed)
    if (*value == choice) return value;
  std::string list;
  for (auto choice : allowed) {
    if (!list.empty()) list += ", ";
    list += choice;
  }
  throw invalid_field(name, "must be one of " + list);
}

bool query_flag(const httplib::Request& req, const char* name, bool fallback) {
  auto value = query_text(req, name);
  if (!value) return fallback;
  if (*value == "true" || *value == "1") return true;
  if (*value == "false" || *value == "0") return false;
  throw invalid_field(name, "must be true or false");
}

std::int64_t query_number(const httplib::Request& req, const char* name, std::int64_t fallback,
                          std::int64_t low, std::int64_t high) {
  auto text = query_text(req, name);
  if (!text) return fallback;
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc{} || ptr != text->data() + text->size() || value < low || value > high)
    throw invalid_field(
        name, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

}  // namespace corvel::http
