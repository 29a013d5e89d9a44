#pragma once
// Catalogues: named, ordered groups of an organization's products, for sharing with
// customers. Scoped to one organization on every call.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::catalogues {

inline const std::initializer_list<std::string_view> statuses{"active", "draft", "archived"};

// A product as a catalogue shows it, at its place.
struct member {
  std::string product_id;
  std::int64_t position = 0;
  std::string name;
  std::optional<std::string> sku;
  std::int64_t unit_price_minor = 0;
  std::int64_t stock_quantity = 0;
  std::string availability;
  std::string image_placeholder;
};

struct catalogue {
  std::int64_t seq = 0;
  std::string id;
  std::string organization_id;
  std::string name;
  std::string description;
  std::string status = "active";
  std::int64_t version = 1;
  std::string created_at;
  std::string updated_at;
  std::vector<std::string> product_ids;  // in catalogue order
  std::vector<member> products;          // the same order; single reads only
};

struct list_query {
  std::string search;  // name or description contains it, any case
  std::optional<std::string> status;
};

// Every match by name, each with its product ids.
std::vector<catalogue> list(db::connection& db, const std::string& organization_id,
                            const list_query& query);

// With its products in order; nullopt when it is not this organization's.
std::optional<catalogue> find(db::connection& db, const std::string& organization_id,
                              const std::string& id);

// Writes a new catalogue row (not its members). Fills in seq.
void insert(db::connection& db, catalogue& c);
// Writes every changeable column of the row.
void save(db::connection& db, const catalogue& c);

// The members become exactly these, in this order (members kept keep the day they joined).
void set_members(db::connection& db, const std::string& catalogue_id,
                 const std::vector<std::string>& product_ids, const std::string& now);

// The ids among these that are not products of the organization.
std::vector<std::string> unknown_products(db::connection& db, const std::string& organization_id,
                                          const std::vector<std::string>& ids);

}  // namespace corvel::catalogues
