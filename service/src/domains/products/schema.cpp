/*
 * Supplies the products domain's numbered schema steps: step 8 creates the products table and its
 * indexes, and step 12 adds variants, full-text search, stock history and catalogues. The registry
 * gathers these steps with every other domain's and sorts them by version, so a step's number sets
 * when it runs, not its place in this array. The search tables store no text of their own; they
 * index the rows of products and product_variants, and the triggers in step 12 keep that index in
 * step with every insert, delete and change of name or SKU. Products rows may already exist when
 * step 12 runs, so its 'rebuild' indexes them once. The variant search table needs no rebuild
 * because product_variants is created empty in the same step.
 */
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
    db::migration{12, "product variants, stock movements and catalogues", R"sql(
-- Variants, each with its own SKU, price and stock. A product that has variants counts as
-- its stock the sum of theirs: the service keeps products.stock_quantity equal to that sum
-- in the transaction of every variant change, so every reader of products agrees.
CREATE TABLE product_variants (
  seq              INTEGER PRIMARY KEY,
  id               TEXT NOT NULL UNIQUE,
  organization_id  TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  product_id       TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  position         INTEGER NOT NULL,
  name             TEXT NOT NULL,
  sku              TEXT,
  unit_price_minor INTEGER NOT NULL CHECK (unit_price_minor >= 0),
  stock_quantity   INTEGER NOT NULL DEFAULT 0 CHECK (stock_quantity >= 0),
  version          INTEGER NOT NULL DEFAULT 1,
  created_at       TEXT NOT NULL,
  updated_at       TEXT NOT NULL
);
CREATE INDEX product_variants_of_product ON product_variants(product_id, position);
-- A SKU names one product or variant of the organization whatever its case; the service
-- checks across both tables, each table's index keeps its own rows apart.
CREATE UNIQUE INDEX product_variants_by_sku
  ON product_variants(organization_id, sku COLLATE NOCASE) WHERE sku IS NOT NULL;

-- Substring search over names and SKUs (three characters or more) of products and variants.
CREATE VIRTUAL TABLE products_search USING fts5(
  name, sku, content = 'products', content_rowid = 'seq', tokenize = 'trigram');
INSERT INTO products_search (products_search) VALUES ('rebuild');
CREATE TRIGGER products_search_insert AFTER INSERT ON products BEGIN
  INSERT INTO products_search (rowid, name, sku) VALUES (new.seq, new.name, new.sku);
END;
CREATE TRIGGER products_search_delete AFTER DELETE ON products BEGIN
  INSERT INTO products_search (products_search, rowid, name, sku)
  VALUES ('delete', old.seq, old.name, old.sku);
END;
CREATE TRIGGER products_search_update AFTER UPDATE OF name, sku ON products BEGIN
  INSERT INTO products_search (products_search, rowid, name, sku)
  VALUES ('delete', old.seq, old.name, old.sku);
  INSERT INTO products_search (rowid, name, sku) VALUES (new.seq, new.name, new.sku);
END;
CREATE VIRTUAL TABLE product_variants_search USING fts5(
  name, sku, content = 'product_variants', content_rowid = 'seq', tokenize = 'trigram');
CREATE TRIGGER product_variants_search_insert AFTER INSERT ON product_variants BEGIN
  INSERT INTO product_variants_search (rowid, name, sku) VALUES (new.seq, new.name, new.sku);
END;
CREATE TRIGGER product_variants_search_delete AFTER DELETE ON product_variants BEGIN
  INSERT INTO product_variants_search (product_variants_search, rowid, name, sku)
  VALUES ('delete', old.seq, old.name, old.sku);
END;
CREATE TRIGGER product_variants_search_update AFTER UPDATE OF name, sku ON product_variants
BEGIN
  INSERT INTO product_variants_search (product_variants_search, rowid, name, sku)
  VALUES ('delete', old.seq, old.name, old.sku);
  INSERT INTO product_variants_search (rowid, name, sku) VALUES (new.seq, new.name, new.sku);
END;

-- Every change of stock, as it happened. The variant is a copy (id and name), not a
-- reference, so the history outlives a variant that was removed.
CREATE TABLE product_stock_movements (
  seq             INTEGER PRIMARY KEY,
  id              TEXT NOT NULL UNIQUE,
  organization_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  product_id      TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  variant_id      TEXT,
  variant_name    TEXT,
  quantity_delta  INTEGER NOT NULL,
  stock_before    INTEGER NOT NULL,
  stock_after     INTEGER NOT NULL,
  reason          TEXT NOT NULL,
  actor_user_id   TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at      TEXT NOT NULL
);
CREATE INDEX product_stock_movements_of_product ON product_stock_movements(product_id, seq);

-- Catalogues group products in an order of their own, for sharing with customers.
CREATE TABLE catalogues (
  seq             INTEGER PRIMARY KEY,
  id              TEXT NOT NULL UNIQUE,
  organization_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name            TEXT NOT NULL,
  description     TEXT NOT NULL DEFAULT '',
  status          TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'draft', 'archived')),
  version         INTEGER NOT NULL DEFAULT 1,
  created_at      TEXT NOT NULL,
  updated_at      TEXT NOT NULL
);
CREATE INDEX catalogues_by_name ON catalogues(organization_id, name COLLATE NOCASE);
CREATE TABLE catalogue_products (
  catalogue_id TEXT NOT NULL REFERENCES catalogues(id) ON DELETE CASCADE,
  product_id   TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  position     INTEGER NOT NULL,
  added_at     TEXT NOT NULL,
  PRIMARY KEY (catalogue_id, product_id)
) WITHOUT ROWID;
CREATE INDEX catalogue_products_by_product ON catalogue_products(product_id);
)sql"},
};

}  // namespace

// The span points into a constexpr array of static lifetime, so it stays valid after return. The
// registry copies each step out of it into its own vector before sorting them by version.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::products
