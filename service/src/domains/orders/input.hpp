#pragma once
// The order fields as a request carries them: each reader applies the rules and refuses with a
// 422 naming the field.
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "domains/orders/repository.hpp"
#include "http/body.hpp"

namespace corvel::orders {

std::string read_delivery_address(const http::body& b);
std::string read_customer_note(const http::body& b);
// A note's text: the body's "body", or "internal_note" (nullopt when absent or blank).
std::string read_note(const http::body& b);
std::optional<std::string> read_internal_note(const http::body& b);
std::optional<std::string> read_cancellation_reason(const http::body& b);
// A money field in minor units, or the fallback when absent or null.
std::int64_t read_money(const http::body& b, const char* field, std::int64_t fallback);

// A customer of the organization (required).
std::string read_customer(db::connection& db, const std::string& organization_id,
                          const http::body& b);
// An active member of the organization, or nullopt for null (nobody).
std::optional<std::string> read_member(db::connection& db, const std::string& organization_id,
                                       const http::body& b, const char* field);
// The lines under "items", in order. A line naming a product takes the product's name, SKU
// and price where it gives none of its own.
std::vector<item> read_items(db::connection& db, const std::string& organization_id,
                             const http::body& b);

}  // namespace corvel::orders
