#include "domains/segments/schema.hpp"

#include <array>

namespace corvel::segments {
namespace {

// Each step keeps its number and text once it has shipped: databases out there recorded it. A
// change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{14, "segments", R"sql(
-- A saved audience: its rules are a JSON list of {"field", "operator", "value"}, checked against
-- the allow-list before they are stored. Membership is never stored; it is counted when asked.
CREATE TABLE segments (
  seq                INTEGER PRIMARY KEY,
  id                 TEXT NOT NULL UNIQUE,
  organization_id    TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name               TEXT NOT NULL,
  description        TEXT NOT NULL DEFAULT '',
  rules              TEXT NOT NULL DEFAULT '[]',
  version            INTEGER NOT NULL DEFAULT 1,
  created_by_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at         TEXT NOT NULL,
  updated_at         TEXT NOT NULL
);
CREATE INDEX segments_by_created ON segments(organization_id, created_at);
)sql"},
};

}  // namespace

std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::segments
