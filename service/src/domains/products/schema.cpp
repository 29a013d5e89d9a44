#include "domains/products/schema.hpp"

#include <array>

namespace corvel::products {
namespace {

// Each step keeps its number and text once it has shipped: databases out there recorded it.
// A change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{8, "products", R"sql(
-- What a business sells. Variants come later in tables of their own; a product's price and
-- stock stand for its only variant until then.
CREATE TABLE products (
  seq               INTEGER PRIMARY KEY,
  id                TEXT NOT NULL UNIQUE,
  organization_id   TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name              TEXT NOT NULL,
  sku               TEXT,
  description       TEXT NOT NULL DEFAULT '',
  category          TEXT NOT NULL DEFAULT '',
  unit_price_minor  INTEGER NOT NULL CHECK (unit_price_minor >= 0),   -- cents of KES
  stock_quantity    INTEGER NOT NULL DEFAULT 0 CHECK (stock_quantity >= 0),
  availability      TEXT NOT NULL DEFAULT 'active'
                    CHECK (availability IN ('active', 'inactive', 'out_of_stock')),
  image_placeholder TEXT NOT NULL DEFAULT '',
  version           INTEGER NOT NULL DEFAULT 1,
  created_at        TEXT NOT NULL,
  updated_at        TEXT NOT NULL
);
-- A SKU names one product of the organization, whatever its case.
CREATE UNIQUE INDEX products_by_sku ON products(organization_id, sku COLLATE NOCASE)
  WHERE sku IS NOT NULL;
-- The list is by name; one index for it and one for its availability filter.
CREATE INDEX products_by_name ON products(organization_id, name COLLATE NOCASE);
CREATE INDEX products_by_availability
  ON products(organization_id, availability, name COLLATE NOCASE);
)sql"},
};

}  // namespace

std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::products
