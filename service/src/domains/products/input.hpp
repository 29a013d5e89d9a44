#pragma once
// The product fields as a request carries them: each reader applies the rules and refuses
// with a 422 naming the field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/body.hpp"

namespace corvel::products {

inline constexpr std::int64_t max_stock = 1'000'000'000;

inline const std::string stock_below_zero = "Stock cannot go below zero.";
inline const std::string stock_whole = "Stock is counted in whole units.";

std::string read_name(const http::body& b);
// Blank or null is no SKU.
std::optional<std::string> read_sku(const http::body& b);
std::string read_description(const http::body& b);
std::string read_category(const http::body& b);
std::string read_image_placeholder(const http::body& b);
// A stock level: whole units from 0; the fallback when absent or null (none: required).
std::int64_t read_stock(const http::body& b, std::string_view field,
                        std::optional<std::int64_t> fallback = std::nullopt);
// A change of stock: whole units, either sign.
std::int64_t read_delta(const http::body& b, std::string_view field);
std::string read_reason(const http::body& b);

struct variant_input {
  std::optional<std::string> id;  // an existing variant (edits only)
  std::string name;
  std::optional<std::string> sku;
  std::optional<std::int64_t> unit_price_minor;  // the product's when not given
  std::optional<std::int64_t> stock_quantity;    // 0 for a new variant, kept for a held one
};
// The list under "variants", in order; ids are read only when with_ids.
std::vector<variant_input> read_variants(const http::body& b, bool with_ids);

}  // namespace corvel::products
