#pragma once
// Products, scoped to one organization on every call.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "http/envelopes.hpp"

namespace corvel::products {

struct product {
  std::int64_t seq = 0;
  std::string id;
  std::string organization_id;
  std::string name;
  std::optional<std::string> sku;
  std::string description;
  std::string category;
  std::int64_t unit_price_minor = 0;
  std::int64_t stock_quantity = 0;
  std::string availability = "active";
  std::string image_placeholder;
  std::int64_t version = 1;
  std::string created_at;
  std::string updated_at;
};

inline const std::initializer_list<std::string_view> availabilities{"active", "inactive",
                                                                    "out_of_stock"};

struct list_query {
  std::string search;  // name or SKU contains it, any case
  std::optional<std::string> availability;
  http::page_request page;
};

struct page_of_products {
  std::vector<product> items;
  std::int64_t total = 0;
};

// By name, A to Z.
page_of_products list(db::connection& db, const std::string& organization_id,
                      const list_query& query);

// nullopt when it is not this organization's.
std::optional<product> find(db::connection& db, const std::string& organization_id,
                            const std::string& id);

// Writes a new product. Fills in seq.
void insert(db::connection& db, product& p);

}  // namespace corvel::products
