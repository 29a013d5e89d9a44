#include "domains/audit/schema.hpp"

#include <array>

namespace corvel::audit {
namespace {

// The audit trail. Each step keeps its number and text once it has shipped: databases
// out there recorded it. A change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{2, "audit trail", R"sql(
-- Written in the same transaction as the change it records; never changed afterwards.
CREATE TABLE audit_events (
  id                 TEXT PRIMARY KEY,
  organization_id    TEXT NOT NULL REFERENCES organizations(id),
  actor_id           TEXT,            -- the acting user; null for the service itself
  actor_display_name TEXT NOT NULL,
  action             TEXT NOT NULL,   -- dotted, e.g. team_member.suspended
  entity_type        TEXT NOT NULL,   -- snake case, e.g. team_member
  entity_id          TEXT NOT NULL,
  entity_label       TEXT NOT NULL DEFAULT '',
  summary            TEXT NOT NULL,
  changes            TEXT NOT NULL DEFAULT '[]',  -- JSON [{field, before, after}]
  metadata           TEXT NOT NULL DEFAULT '{}',  -- JSON object
  severity           TEXT NOT NULL CHECK (severity IN ('info', 'warning', 'critical')),
  created_at         TEXT NOT NULL    -- ISO-8601 with milliseconds
);
CREATE INDEX audit_events_newest ON audit_events(organization_id, created_at DESC);

CREATE TRIGGER audit_events_no_update BEFORE UPDATE ON audit_events
BEGIN SELECT RAISE(ABORT, 'audit events are append-only'); END;
CREATE TRIGGER audit_events_no_delete BEFORE DELETE ON audit_events
BEGIN SELECT RAISE(ABORT, 'audit events are append-only'); END;
)sql"},
};

}  // namespace

std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::audit
