#pragma once
// Products, their variants, stock movements and catalogue membership, scoped to one
// organization on every call. Money is in minor units; stock in whole units, never below 0.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "http/envelopes.hpp"

namespace corvel::products {

struct variant {
  std::int64_t seq = 0;
  std::string id;
  std::string organization_id;
  std::string product_id;
  std::int64_t position = 0;
  std::string name;
  std::optional<std::string> sku;
  std::int64_t unit_price_minor = 0;
  std::int64_t stock_quantity = 0;
  std::int64_t version = 1;
  std::string created_at;
  std::string updated_at;
};

struct product {
  std::int64_t seq = 0;
  std::string id;
  std::string organization_id;
  std::string name;
  std::optional<std::string> sku;
  std::string description;
  std::string category;
  std::int64_t unit_price_minor = 0;
  // Its own stock without variants; the sum of its variants' with them.
  std::int64_t stock_quantity = 0;
  std::string availability = "active";
  std::string image_placeholder;
  std::int64_t version = 1;
  std::string created_at;
  std::string updated_at;
  std::vector<variant> variants;           // by position; read, written on their own
  std::vector<std::string> catalogue_ids;  // the catalogues holding it, by name; read only
};

struct movement {
  std::string id;
  std::string organization_id;
  std::string product_id;
  std::optional<std::string> variant_id;
  std::optional<std::string> variant_name;
  std::int64_t quantity_delta = 0;
  std::int64_t stock_before = 0;  // of the variant when there is one, else of the product
  std::int64_t stock_after = 0;
  std::string reason;
  std::optional<std::string> actor_user_id;
  std::optional<std::string> actor_name;  // read, never written
  std::string created_at;
};

inline const std::initializer_list<std::string_view> availabilities{"active", "inactive",
                                                                    "out_of_stock"};

struct list_query {
  std::string search;  // name or SKU of the product or of one of its variants contains it
  std::optional<std::string> availability;
  http::page_request page;
};

struct page_of_products {
  std::vector<product> items;
  std::int64_t total = 0;
};

// By name ignoring case, then by age; rows carry their variants and catalogue ids.
page_of_products list(db::connection& db, const std::string& organization_id,
                      const list_query& query);

// The statements of a list (count, page) with their arguments; the page's last two
// parameters are the limit and the offset.
struct list_sql {
  std::string count;
  std::string page;
  std::vector<std::string> args;
};
list_sql build_list(const std::string& organization_id, const list_query& query);

// With variants and catalogue ids; nullopt when it is not this organization's.
std::optional<product> find(db::connection& db, const std::string& organization_id,
                            const std::string& id);

// Writes a new product row (not its variants). Fills in seq.
void insert(db::connection& db, product& p);
// Writes every changeable column of the product row.
void save(db::connection& db, const product& p);
// Removes the product with its variants, movements and memberships; order lines keep their
// copies. Catalogues that held it count a change.
void remove(db::connection& db, const std::string& organization_id, const std::string& id,
            const std::string& now);

void insert_variant(db::connection& db, variant& v);
void save_variant(db::connection& db, const variant& v);
void remove_variant(db::connection& db, const std::string& id);
// Clears a variant's SKU, so that variants of one product can trade SKUs within one change.
void clear_variant_sku(db::connection& db, const std::string& id);
// Counts a change of the product row (version and time) without touching its fields.
void count_change(db::connection& db, const std::string& product_id, const std::string& now);
// Sets the product's stock to the sum of its variants'; returns it.
std::int64_t resum(db::connection& db, const std::string& product_id);

// Whether a product or variant of the organization, other than this product and its own
// variants, has this SKU (ignoring case).
bool sku_taken(db::connection& db, const std::string& organization_id, const std::string& sku,
               const std::string& except_product_id);

// Adds delta to the stock of the product (no variant) or of one of its variants in one
// guarded statement: it applies only when the result stays at or above zero and, when
// expected is given, the stored stock equals it. The version counts a change. Returns the
// stock before and after, or nullopt when the guard refused (nothing changed).
struct stock_step {
  std::int64_t before = 0;
  std::int64_t after = 0;
};
std::optional<stock_step> add_stock(db::connection& db, const std::string& product_id,
                                    const std::optional<std::string>& variant_id,
                                    std::int64_t delta, std::optional<std::int64_t> expected,
                                    const std::string& now);

void add_movement(db::connection& db, movement& m);
struct page_of_movements {
  std::vector<movement> items;
  std::int64_t total = 0;
};
// Newest first.
page_of_movements list_movements(db::connection& db, const std::string& organization_id,
                                 const std::string& product_id, const http::page_request& page);

// The product's catalogues become exactly these: new ones take it at their end, the others
// let it go; each catalogue whose membership moved counts a change.
void set_catalogues(db::connection& db, const std::string& product_id,
                    const std::vector<std::string>& catalogue_ids, const std::string& now);
// The ids among these that are not catalogues of the organization.
std::vector<std::string> unknown_catalogues(db::connection& db, const std::string& organization_id,
                                            const std::vector<std::string>& ids);

}  // namespace corvel::products
