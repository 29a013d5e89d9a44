#pragma once
// Every list answer is built here, in one of the shapes the client reads: a bare array for a
// small collection, the paged envelope (by page or by offset) and the cursor envelope.
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace corvel::http {

struct page_request {
  std::int64_t page = 1;  // counts from 1
  std::int64_t page_size = 20;
  [[nodiscard]] std::int64_t offset() const { return (page - 1) * page_size; }
};

// Reads ?page= and ?page_size=; anything but a whole number in range is a 422 naming it.
page_request read_page(const httplib::Request& req, std::int64_t default_size = 20,
                       std::int64_t max_size = 100);

struct offset_request {
  std::int64_t offset = 0;
  std::int64_t limit = 40;
};

// Reads ?offset= and ?limit=, refused like read_page.
offset_request read_offset(const httplib::Request& req, std::int64_t default_limit,
                           std::int64_t max_limit);

// Each record in its wire form, in order.
template <typename Records, typename ToJson>
nlohmann::json items_of(const Records& records, ToJson&& to_json) {
  auto items = nlohmann::json::array();
  for (const auto& r : records) items.push_back(to_json(r));
  return items;
}

// A small collection, whole: a bare array.
template <typename Records, typename ToJson>
nlohmann::json collection(const Records& records, ToJson&& to_json) {
  return items_of(records, std::forward<ToJson>(to_json));
}

// {items, total, page, page_size, pages}
nlohmann::json paged(nlohmann::json items, std::int64_t total, const page_request& page);
// The same envelope for a list asked by offset, with {limit, offset} besides; page counts
// the page the offset falls in.
nlohmann::json offset_paged(nlohmann::json items, std::int64_t total, const offset_request& at);

// {items, has_more, next_cursor}; next_cursor is null on the last page.
nlohmann::json cursor_page(nlohmann::json items, bool has_more,
                           const std::optional<std::string>& next_cursor);

}  // namespace corvel::http
