/*
 * Reads product fields from a request body. Each reader applies its length cap or range and
 * refuses with invalid_field naming the field. Stock values go through whole_units, which turns
 * any refusal by the number reader into the stock_whole sentence. read_stock then adds the rule
 * that stock cannot go below zero, while read_delta accepts either sign. read_variants reads the
 * "variants" list in order and applies the same name, SKU and stock rules to each item.
 */
#include "domains/products/input.hpp"

#include "http/problem.hpp"

namespace corvel::products {
namespace {

// Caps passed as .max to the body's text readers.
constexpr std::size_t max_name = 200;
constexpr std::size_t max_variant_name = 120;
constexpr std::size_t max_sku = 64;
constexpr std::size_t max_description = 2000;
constexpr std::size_t max_category = 80;
constexpr std::size_t max_placeholder = 16;
constexpr std::size_t max_reason = 200;
// Counted on the list itself: 100 variants pass and 101 are refused.
constexpr std::size_t max_variants = 100;

// Whole units within ±max_stock, refused in the wording the stock dialogs show.
std::int64_t whole_units(const http::body& b, std::string_view field,
                         std::optional<std::int64_t> fallback) {
  // A field that is not given returns the fallback when there is one, and is otherwise "is
  // required".
  if (!b.given(field)) {
    if (fallback) return *fallback;
    throw http::invalid_field(b.name_of(field), "is required");
  }
  // Any refusal from number, such as a value beyond ±1,000,000,000, is reworded as the stock_whole
  // sentence.
  try {
    return b.number(field, -max_stock, max_stock);
  } catch (const http::api_error&) {
    throw http::invalid_field(b.name_of(field), stock_whole);
  }
}

}  // namespace

std::string read_name(const http::body& b) { return b.text("name", {.max = max_name}); }

std::optional<std::string> read_sku(const http::body& b) {
  return b.optional_text("sku", {.max = max_sku});
}

std::string read_description(const http::body& b) {
  return b.optional_text("description", {.max = max_description, .multiline = true}).value_or("");
}

std::string read_category(const http::body& b) {
  return b.optional_text("category", {.max = max_category}).value_or("");
}

std::string read_image_placeholder(const http::body& b) {
  return b.optional_text("image_placeholder", {.max = max_placeholder}).value_or("");
}

std::int64_t read_stock(const http::body& b, std::string_view field,
                        std::optional<std::int64_t> fallback) {
  const auto value = whole_units(b, field, fallback);
  // The range check comes first, so -5 passes whole_units and is refused here as going below zero.
  if (value < 0) throw http::invalid_field(b.name_of(field), stock_below_zero);
  return value;
}

std::int64_t read_delta(const http::body& b, std::string_view field) {
  return whole_units(b, field, std::nullopt);
}

// A change with no reason is recorded as "manual adjustment".
std::string read_reason(const http::body& b) {
  return b.optional_text("reason", {.max = max_reason}).value_or("manual adjustment");
}

std::vector<variant_input> read_variants(const http::body& b, bool with_ids) {
  // A "variants" member that is present but not given is refused here, before objects reads the
  // list.
  if (b.has("variants") && !b.given("variants"))
    throw http::invalid_field("variants", "must be a list of objects");
  const auto items = b.objects("variants");
  if (items.size() > max_variants)
    throw http::invalid_field("variants",
                              "must hold at most " + std::to_string(max_variants) + " variants");
  std::vector<variant_input> out;
  for (const auto& item : items) {
    variant_input v;
    // Ids are read only for edits, so ids sent with a new product are ignored.
    if (with_ids) v.id = item.optional_id("id");
    v.name = item.text("name", {.max = max_variant_name});
    v.sku = item.optional_text("sku", {.max = max_sku});
    v.unit_price_minor = item.optional_money("unit_price");
    // Stock is read only when given. Otherwise it stays empty, and the caller chooses 0 or the
    // held value.
    if (item.given("stock_quantity")) v.stock_quantity = read_stock(item, "stock_quantity");
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace corvel::products
