#include "domains/templates/schema.hpp"

#include <array>

namespace corvel::templates {
namespace {

// Each step keeps its number and text once it has shipped: databases out there recorded it.
// A change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{13, "message templates, and the template a message was written from", R"sql(
-- The workspace's own reusable texts with placeholders such as {{1}} or {{customer_name}}.
-- Archiving is a flag beside the status, so a restored template is what it was before.
CREATE TABLE message_templates (
  seq             INTEGER PRIMARY KEY,
  id              TEXT NOT NULL UNIQUE,
  organization_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name            TEXT NOT NULL,
  body            TEXT NOT NULL,
  variables       TEXT NOT NULL DEFAULT '[]',   -- the declared names, a JSON list of text
  category        TEXT NOT NULL
                  CHECK (category IN ('marketing', 'utility', 'authentication', 'service')),
  language        TEXT NOT NULL,
  status          TEXT NOT NULL CHECK (status IN ('draft', 'approved_mock')),
  is_archived     INTEGER NOT NULL DEFAULT 0 CHECK (is_archived IN (0, 1)),
  version         INTEGER NOT NULL DEFAULT 1,
  created_at      TEXT NOT NULL,
  updated_at      TEXT NOT NULL
);
-- The library lists the most recently updated first.
CREATE INDEX message_templates_by_updated ON message_templates(organization_id, updated_at);

ALTER TABLE messages ADD COLUMN template_id TEXT
  REFERENCES message_templates(id) ON DELETE SET NULL;
)sql"},
};

}  // namespace

std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::templates
