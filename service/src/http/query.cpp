/*
 * Validates query parameters and multipart text parts. Each typed reader goes through query_text,
 * so each one refuses control characters with a 400 and treats an empty value as absent. A value
 * of the wrong shape then gets a 422 from invalid_field, naming the parameter and the accepted
 * form. refuse_control_characters scans every parameter, names included, independently of which
 * ones a handler reads.
 */
#include "http/query.hpp"

#include <charconv>

#include "http/problem.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace corvel::http {

namespace {

api_error control_characters(std::string_view name) {
  return bad_request(std::string(name) + ": must not contain control characters");
}

}  // namespace

std::optional<std::string> query_text(const httplib::Request& req, const char* name) {
  if (!req.has_param(name)) return std::nullopt;
  auto value = req.get_param_value(name);
  // The control check runs before empty values become nullopt, so every present value is vetted;
  // "?q=" simply reads as absent.
  if (text::has_control(value)) throw control_characters(name);
  if (value.empty()) return std::nullopt;
  return value;
}

void refuse_control_characters(const httplib::Request& req) {
  for (const auto& [name, value] : req.params) {
    if (text::has_control(name))
      throw bad_request("Query parameter names must not contain control characters");
    if (text::has_control(value)) throw control_characters(name);
  }
}

std::string form_text(const httplib::Request& req, const char* name, bool multiline) {
  // Text parts of a multipart body are looked up among the request's file parts. An absent part is
  // an empty string, not an error.
  if (!req.has_file(name)) return {};
  auto value = req.get_file_value(name).content;
  // UTF-8 is checked first, so a broken byte sequence is a 422 about encoding rather than a
  // control-character 400.
  if (!text::is_utf8(value)) throw invalid_field(name, "must be UTF-8 text");
  if (text::has_control(value, multiline)) throw control_characters(name);
  return value;
}

std::optional<std::string> query_choice(const httplib::Request& req, const char* name,
                                        std::initializer_list<std::string_view> allowed) {
  auto value = query_text(req, name);
  if (!value) return std::nullopt;
  // The comparison is exact and case-sensitive: "Asc" does not match "asc".
  for (auto choice : allowed)
    if (*value == choice) return value;
  std::string list;
  for (auto choice : allowed) {
    if (!list.empty()) list += ", ";
    list += choice;
  }
  // With allowed {"asc", "desc"} and the value "up" on a parameter named sort, the detail reads
  // "sort: must be one of asc, desc".
  throw invalid_field(name, "must be one of " + list);
}

std::optional<std::int64_t> query_instant(const httplib::Request& req, const char* name) {
  auto value = query_text(req, name);
  if (!value) return std::nullopt;
  auto instant = parse_instant(*value);
  if (!instant) throw invalid_field(name, instant_rule);
  return instant;
}

bool query_flag(const httplib::Request& req, const char* name, bool fallback) {
  auto value = query_text(req, name);
  if (!value) return fallback;
  // Only these four spellings are accepted; "yes" or "TRUE" is a 422.
  if (*value == "true" || *value == "1") return true;
  if (*value == "false" || *value == "0") return false;
  throw invalid_field(name, "must be true or false");
}

std::int64_t query_number(const httplib::Request& req, const char* name, std::int64_t fallback,
                          std::int64_t low, std::int64_t high) {
  auto text = query_text(req, name);
  if (!text) return fallback;
  std::int64_t value = 0;
  // from_chars accepts a leading minus but no plus sign or spaces. A value beyond int64 sets
  // result_out_of_range.
  auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The ptr check refuses trailing text: "12abc" parses 12 and stops early. A page_size of 101
  // with high 100 gives "page_size: must be a whole number from 1 to 100".
  if (ec != std::errc{} || ptr != text->data() + text->size() || value < low || value > high)
    throw invalid_field(
        name, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

}  // namespace corvel::http
