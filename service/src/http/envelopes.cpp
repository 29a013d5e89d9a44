#include "http/envelopes.hpp"

#include <charconv>

#include "http/problem.hpp"

namespace corvel::http {
namespace {

std::int64_t read_number(const httplib::Request& req, const char* name, std::int64_t fallback,
                         std::int64_t low, std::int64_t high) {
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr != text.data() + text.size() || value < low || value > high)
    throw invalid_field(
        name, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

}  // namespace

page_request read_page(const httplib::Request& req, std::int64_t default_size,
                       std::int64_t max_size) {
  page_request p;
  p.page = read_number(req, "page", 1, 1, 1'000'000);
  p.page_size = read_number(req, "page_size", default_size, 1, max_size);
  return p;
}

nlohmann::json paged(nlohmann::json items, std::int64_t total, const page_request& page) {
  const std::int64_t pages = total == 0 ? 0 : (total + page.page_size - 1) / page.page_size;
  return {{"items", std::move(items)},
          {"total", total},
          {"page", page.page},
          {"page_size", page.page_size},
          {"pages", pages}};
}

nlohmann::json cursor_page(nlohmann::json items, bool has_more,
                           const std::optional<std::string>& next_cursor) {
  return {
      {"items", std::move(items)},
      {"has_more", has_more},
      {"next_cursor", has_more && next_cursor ? nlohmann::json(*next_cursor) : nlohmann::json()}};
}

}  // namespace corvel::http
