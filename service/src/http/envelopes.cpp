/*
 * Turns query parameters into paging requests and wraps result lists in the paged and cursor
 * envelopes. The readers validate through query_number, which throws a 422 naming the parameter,
 * so the builders only do arithmetic on values that are already bounded.
 */
#include "http/envelopes.hpp"

#include "http/query.hpp"

namespace corvel::http {
page_request read_page(const httplib::Request& req, std::int64_t default_size,
                       std::int64_t max_size) {
  page_request p;
  // Capping page at 1,000,000 keeps offset() = (page − 1) × page_size far from int64 overflow,
  // even at the largest page size.
  p.page = query_number(req, "page", 1, 1, 1'000'000);
  p.page_size = query_number(req, "page_size", default_size, 1, max_size);
  return p;
}

offset_request read_offset(const httplib::Request& req, std::int64_t default_limit,
                           std::int64_t max_limit) {
  offset_request at;
  at.limit = query_number(req, "limit", default_limit, 1, max_limit);
  // offset need not be a multiple of limit: offset 50 with limit 20 is accepted.
  at.offset = query_number(req, "offset", 0, 0, 1'000'000'000);
  return at;
}

nlohmann::json paged(nlohmann::json items, std::int64_t total, const page_request& page) {
  // This is ceiling division: total 41 with page_size 20 gives (41 + 19) / 20 = 3 pages. A total
  // of 0 gives 0 pages rather than 1.
  const std::int64_t pages = total == 0 ? 0 : (total + page.page_size - 1) / page.page_size;
  return {{"items", std::move(items)},
          {"total", total},
          {"page", page.page},
          {"page_size", page.page_size},
          {"pages", pages}};
}

nlohmann::json offset_paged(nlohmann::json items, std::int64_t total, const offset_request& at) {
  return {{"items", std::move(items)},
          {"total", total},
          {"limit", at.limit},
          {"offset", at.offset},
          {"page", at.offset / at.limit + 1},
          {"page_size", at.limit},
          {"pages", (total + at.limit - 1) / at.limit}};
}

nlohmann::json cursor_page(nlohmann::json items, bool has_more,
                           const std::optional<std::string>& next_cursor) {
  return {
      {"items", std::move(items)},
      {"has_more", has_more},
      {"next_cursor", has_more && next_cursor ? nlohmann::json(*next_cursor) : nlohmann::json()}};
}

}  // namespace corvel::http
