/*
 * Defines the copilot domain's database migrations: one step that creates per-organization
 * settings, reply drafts with their pending, used or discarded state, and daily usage counters,
 * and lets a sent message point at the draft it came from. Deleting an organization removes its
 * settings, drafts and usage through the cascades. Deleting a conversation removes its drafts.
 * Deleting a draft or a user only empties the columns that referred to it. schema() hands out the
 * fixed array for the migration runner to apply.
 */
#include "domains/copilot/schema.hpp"

#include <array>

namespace corvel::copilot {
namespace {

// Each step keeps its number and text once it has shipped: databases out there recorded it. A
// change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{11, "copilot settings, reply drafts and usage", R"sql(
-- One row per organization, written the first time someone changes or checks the copilot;
-- without it the defaults hold (switched on, personal data redacted, never checked).
CREATE TABLE copilot_settings (
  organization_id       TEXT PRIMARY KEY REFERENCES organizations(id) ON DELETE CASCADE,
  enabled               INTEGER NOT NULL DEFAULT 1,
  pii_redaction_enabled INTEGER NOT NULL DEFAULT 1,
  check_status          TEXT CHECK (check_status IN ('verified', 'error')),
  last_checked_at       TEXT,
  last_error_summary    TEXT,
  updated_at            TEXT NOT NULL
);

CREATE TABLE copilot_drafts (
  seq                  INTEGER PRIMARY KEY,
  id                   TEXT NOT NULL UNIQUE,
  organization_id      TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  conversation_id      TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  requested_by_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  body                 TEXT NOT NULL,
  status               TEXT NOT NULL CHECK (status IN ('pending', 'used', 'discarded')),
  created_at           TEXT NOT NULL,
  resolved_at          TEXT
);
CREATE INDEX copilot_drafts_by_status ON copilot_drafts(organization_id, status, created_at);

-- Counters per organization and UTC day, so "today" and the totals both come from one table.
CREATE TABLE copilot_usage (
  organization_id   TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  day               TEXT NOT NULL,
  requests          INTEGER NOT NULL DEFAULT 0,
  drafts_generated  INTEGER NOT NULL DEFAULT 0,
  drafts_used       INTEGER NOT NULL DEFAULT 0,
  prompt_tokens     INTEGER NOT NULL DEFAULT 0,
  completion_tokens INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (organization_id, day)
);

-- The draft a sent message came from, if any.
ALTER TABLE messages ADD COLUMN ai_draft_id TEXT REFERENCES copilot_drafts(id) ON DELETE SET NULL;
)sql"},
};

}  // namespace

// The span views a constexpr array at namespace scope, which lives as long as the program, so a
// caller may keep it.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::copilot
