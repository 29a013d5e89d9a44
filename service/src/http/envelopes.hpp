#pragma once
// The two list shapes the client reads: the paged envelope and the cursor envelope.
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace corvel::http {

struct page_request {
  std::int64_t page = 1;  // counts from 1
  std::int64_t page_size = 20;
  [[nodiscard]] std::int64_t offset() const { return (page - 1) * page_size; }
};

// Reads ?page= and ?page_size=; anything but a whole number in range is a 422 naming it.
page_request read_page(const httplib::Request& req, std::int64_t default_size = 20,
                       std::int64_t max_size = 100);

// {items, total, page, page_size, pages}
nlohmann::json paged(nlohmann::json items, std::int64_t total, const page_request& page);

// {items, has_more, next_cursor}; next_cursor is null on the last page.
nlohmann::json cursor_page(nlohmann::json items, bool has_more,
                           const std::optional<std::string>& next_cursor);

}  // namespace corvel::http
