/*
 * Creates the customer tables through two migration steps: the customers, tags, notes and activity
 * tables with their list indexes, and then a JSON custom_fields column. Customer rows carry both a
 * text id for the API and an integer seq that the FTS5 trigram table customers_search uses as its
 * rowid. Three triggers keep that external-content index in step with the rows, re-indexing only
 * when display_name, primary_email or phone_search change. Phone keys are unique per organization
 * through a partial index that skips rows whose key is NULL.
 */
#include "domains/customers/schema.hpp"

#include <array>

namespace corvel::customers {
namespace {

// Customers, tags, notes, activity, the search index and custom fields. Each step keeps its number
// and text once it has shipped: databases out there recorded it. A change is a new step with the
// next free number of the whole service.
constexpr std::array steps{
    db::migration{3, "customers, tags, notes and the customer search index", R"sql(
-- seq is the stable row number the search index points at; id is what the API shows.
CREATE TABLE customers (
  seq                    INTEGER PRIMARY KEY,
  id                     TEXT NOT NULL UNIQUE,
  organization_id        TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  display_name           TEXT NOT NULL,
  name_key               TEXT NOT NULL,   -- lower-cased display name: name order, short prefixes
  primary_phone          TEXT,            -- as normalised for display: 0712345678, +254712345678
  phone_key              TEXT,            -- international digits, 254712345678: one per number
  phone_search           TEXT NOT NULL DEFAULT '',  -- the digit forms a search may type
  primary_email          TEXT,
  lifecycle_status       TEXT NOT NULL
                         CHECK (lifecycle_status IN ('lead', 'active', 'vip', 'inactive')),
  is_archived            INTEGER NOT NULL DEFAULT 0 CHECK (is_archived IN (0, 1)),
  archived_at            TEXT,
  assigned_membership_id TEXT REFERENCES memberships(id) ON DELETE SET NULL,
  source                 TEXT NOT NULL DEFAULT 'manual',
  created_by_user_id     TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at             TEXT NOT NULL,   -- ISO-8601 with milliseconds, like every time here
  updated_at             TEXT NOT NULL,
  last_activity_at       TEXT NOT NULL
);
CREATE UNIQUE INDEX customers_phone ON customers(organization_id, phone_key)
  WHERE phone_key IS NOT NULL;
-- The list walks an index in the order it shows, so a page costs its own rows, not the
-- table's: one index per order for the default list of active customers (is_archived = 0,
-- which also makes its count a range of one index), one for lists that include archived
-- customers, then one per filter the list offers. Ties fall to seq, the rowid every index
-- ends with.
CREATE INDEX customers_by_activity ON customers(organization_id, is_archived, last_activity_at);
CREATE INDEX customers_by_activity_all ON customers(organization_id, last_activity_at);
CREATE INDEX customers_by_name ON customers(organization_id, is_archived, name_key);
CREATE INDEX customers_by_created ON customers(organization_id, is_archived, created_at);
-- Each filter index also carries the other filter after the order column, so a list by
-- status and agent counts and pages from the index alone.
CREATE INDEX customers_by_status ON customers(
  organization_id, lifecycle_status, is_archived, last_activity_at, assigned_membership_id);
CREATE INDEX customers_by_agent ON customers(
  organization_id, assigned_membership_id, is_archived, last_activity_at, lifecycle_status);

-- Substring search over name, e-mail and phone digits (three characters or more).
CREATE VIRTUAL TABLE customers_search USING fts5(
  display_name, primary_email, phone_search,
  content = 'customers', content_rowid = 'seq', tokenize = 'trigram');
CREATE TRIGGER customers_search_insert AFTER INSERT ON customers BEGIN
  INSERT INTO customers_search (rowid, display_name, primary_email, phone_search)
  VALUES (new.seq, new.display_name, new.primary_email, new.phone_search);
END;
CREATE TRIGGER customers_search_delete AFTER DELETE ON customers BEGIN
  INSERT INTO customers_search (customers_search, rowid, display_name, primary_email, phone_search)
  VALUES ('delete', old.seq, old.display_name, old.primary_email, old.phone_search);
END;
CREATE TRIGGER customers_search_update
AFTER UPDATE OF display_name, primary_email, phone_search ON customers BEGIN
  INSERT INTO customers_search (customers_search, rowid, display_name, primary_email, phone_search)
  VALUES ('delete', old.seq, old.display_name, old.primary_email, old.phone_search);
  INSERT INTO customers_search (rowid, display_name, primary_email, phone_search)
  VALUES (new.seq, new.display_name, new.primary_email, new.phone_search);
END;

CREATE TABLE tags (
  id              TEXT PRIMARY KEY,
  organization_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name            TEXT NOT NULL,
  color_token     TEXT NOT NULL,  -- a CSS colour, e.g. #0f766e
  created_at      TEXT NOT NULL,
  UNIQUE (organization_id, name COLLATE NOCASE)
);

CREATE TABLE customer_tags (
  customer_id TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  tag_id      TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  PRIMARY KEY (customer_id, tag_id)
) WITHOUT ROWID;
CREATE INDEX customer_tags_by_tag ON customer_tags(tag_id, customer_id);

CREATE TABLE customer_notes (
  seq            INTEGER PRIMARY KEY,
  id             TEXT NOT NULL UNIQUE,
  customer_id    TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  author_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  body           TEXT NOT NULL,
  created_at     TEXT NOT NULL
);
CREATE INDEX customer_notes_by_customer ON customer_notes(customer_id, created_at);

-- Short summaries of what happened to a customer, shown on the profile.
CREATE TABLE customer_activities (
  seq         INTEGER PRIMARY KEY,
  id          TEXT NOT NULL UNIQUE,
  customer_id TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  summary     TEXT NOT NULL,
  created_at  TEXT NOT NULL
);
CREATE INDEX customer_activities_by_customer ON customer_activities(customer_id, created_at);
)sql"},
    db::migration{5, "custom fields of customers", R"sql(
-- Free label/value pairs, a JSON list of {"label", "value"} in the order the team wrote them.
ALTER TABLE customers ADD COLUMN custom_fields TEXT NOT NULL DEFAULT '[]';
)sql"},
};

}  // namespace

// Hands the migration runner the steps as a span over the static array, so the span stays valid
// for the whole run. The steps are numbered 3 and 5 and are listed in the order they apply.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::customers
