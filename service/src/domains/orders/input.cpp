/*
 * Turns request body fields into order values, passing the length caps below to the body readers
 * as `.max`. The readers are independent of each other. `read_customer`, `read_member` and
 * `read_items` also take a connection because they check referenced ids against rows of the
 * organization. Every refusal throws `invalid_field` naming the offending field, or the field
 * within an item line.
 */
#include "domains/orders/input.hpp"

#include "domains/customers/repository.hpp"
#include "domains/products/repository.hpp"
#include "domains/team/repository.hpp"
#include "http/problem.hpp"

namespace corvel::orders {
namespace {

constexpr std::size_t max_address = 500;
constexpr std::size_t max_customer_note = 2000;
constexpr std::size_t max_note = 5000;
constexpr std::size_t max_reason = 500;
// Caps the number of item lines in one request.
constexpr std::size_t max_lines = 200;
constexpr std::size_t max_product_name = 200;
constexpr std::size_t max_sku = 64;
// Upper bound of the 1 to 100000 range that each line's quantity must fall in.
constexpr std::int64_t max_quantity = 100000;

}  // namespace

// An absent address becomes an empty string, never nullopt.
std::string read_delivery_address(const http::body& b) {
  return b.optional_text("delivery_address", {.max = max_address, .multiline = true}).value_or("");
}

std::string read_customer_note(const http::body& b) {
  return b.optional_text("customer_note", {.max = max_customer_note, .multiline = true})
      .value_or("");
}

// Unlike the other readers, this one requires its field.
std::string read_note(const http::body& b) {
  return b.text("body", {.max = max_note, .multiline = true});
}

std::optional<std::string> read_internal_note(const http::body& b) {
  return b.optional_text("internal_note", {.max = max_note, .multiline = true});
}

std::optional<std::string> read_cancellation_reason(const http::body& b) {
  return b.optional_text("cancellation_reason", {.max = max_reason, .multiline = true});
}

std::int64_t read_money(const http::body& b, const char* field, std::int64_t fallback) {
  return b.optional_money(field).value_or(fallback);
}

// An id that belongs to another organization is refused the same way as an unknown one.
std::string read_customer(db::connection& db, const std::string& organization_id,
                          const http::body& b) {
  auto id = b.optional_id("customer_id");
  if (!id) throw http::invalid_field("customer_id", "is required");
  if (!customers::find(db, organization_id, *id))
    throw http::invalid_field("customer_id", "is not a customer of this organization");
  return *id;
}

// Absent or null means nobody. A member who exists but is not active is refused rather than
// treated as nobody.
std::optional<std::string> read_member(db::connection& db, const std::string& organization_id,
                                       const http::body& b, const char* field) {
  auto id = b.optional_id(field);
  if (!id) return std::nullopt;
  auto member = team::find_member(db, organization_id, *id);
  if (!member || member->status != "active")
    throw http::invalid_field(field, "is not an active member of this organization");
  return id;
}

std::vector<item> read_items(db::connection& db, const std::string& organization_id,
                             const http::body& b) {
  // An "items" key that is present but fails `given()` is refused.
  if (b.has("items") && !b.given("items"))
    throw http::invalid_field("items", "must be a list of objects");
  const auto lines = b.objects("items");
  // Checked before any product lookup, so an oversized list costs no queries.
  if (lines.size() > max_lines)
    throw http::invalid_field("items", "must hold at most " + std::to_string(max_lines) + " lines");
  std::vector<item> out;
  for (const auto& line : lines) {
    item it;
    std::optional<products::product> product;
    it.product_id = line.optional_id("product_id");
    if (it.product_id) {
      // The error names this line's field through `name_of`, so the client can tell which line
      // failed.
      product = products::find(db, organization_id, *it.product_id);
      if (!product)
        throw http::invalid_field(line.name_of("product_id"),
                                  "is not a product of this organization");
    }
    const auto name = line.optional_text("product_name", {.max = max_product_name});
    if (!name && !product) throw http::invalid_field(line.name_of("product_name"), "is required");
    // Own name wins; otherwise the product's. The check above guarantees the product exists here.
    it.product_name = name ? *name : product->name;
    const auto sku = line.optional_text("sku", {.max = max_sku});
    // A sku from the line wins. With no "sku" key the product's sku is used, while a "sku" key
    // that yields no text clears it. So {product_id: p} takes p's sku, but {product_id: p, sku:
    // null} has none.
    it.sku = sku ? sku : (product && !line.has("sku") ? product->sku : std::nullopt);
    it.quantity = line.number("quantity", 1, max_quantity);
    const auto price = line.optional_money("unit_price");
    if (!price && !product) throw http::invalid_field(line.name_of("unit_price"), "is required");
    // Own price wins, else the product's current price. `line_total_minor` is not set here.
    it.unit_price_minor = price ? *price : product->unit_price_minor;
    out.push_back(std::move(it));
  }
  return out;
}

}  // namespace corvel::orders
