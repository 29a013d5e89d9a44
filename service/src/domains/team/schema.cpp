/*
 * Supplies the team domain's database migrations as a span over a constant array. Its one step,
 * number 16, adds profile, deactivation and version columns to memberships, a version to roles, an
 * assignee with an index to tasks, and the invitations table with its indexes. updated_at is added
 * with an empty default, so the step copies joined_at into it for existing rows. The language
 * column carries the same three-code CHECK that the profile route enforces.
 */
#include "domains/team/schema.hpp"

#include <array>

namespace corvel::team {
namespace {

// Member profiles, task assignees, invitations and versions of members and roles. Each step
// keeps its number and text once it has shipped.
constexpr std::array steps{
    db::migration{16, "member profiles, task assignees, invitations, member and role versions",
                  R"sql(
ALTER TABLE memberships ADD COLUMN phone TEXT NOT NULL DEFAULT '';
ALTER TABLE memberships ADD COLUMN department TEXT NOT NULL DEFAULT '';
ALTER TABLE memberships ADD COLUMN job_title TEXT NOT NULL DEFAULT '';
ALTER TABLE memberships ADD COLUMN timezone TEXT NOT NULL DEFAULT 'Africa/Nairobi';
ALTER TABLE memberships ADD COLUMN language TEXT NOT NULL DEFAULT 'en'
  CHECK (language IN ('en', 'sw', 'fr'));
ALTER TABLE memberships ADD COLUMN updated_at TEXT NOT NULL DEFAULT '';
ALTER TABLE memberships ADD COLUMN deactivated_at TEXT;
ALTER TABLE memberships ADD COLUMN version INTEGER NOT NULL DEFAULT 1;
UPDATE memberships SET updated_at = joined_at;

ALTER TABLE roles ADD COLUMN version INTEGER NOT NULL DEFAULT 1;

-- Who works a task; moves with the member's other open work when they leave.
ALTER TABLE tasks ADD COLUMN assigned_membership_id TEXT REFERENCES memberships(id)
  ON DELETE SET NULL;
CREATE INDEX tasks_by_agent ON tasks(organization_id, assigned_membership_id, status);

-- The link's token is stored only as its BLAKE2b hash, like sign-in tokens. A resend replaces
-- the hash, so the earlier link stops working. "expired" is never stored: a pending
-- invitation past expires_at is expired.
CREATE TABLE invitations (
  id                 TEXT PRIMARY KEY,
  organization_id    TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  email              TEXT NOT NULL,  -- trimmed and lower-cased
  role_id            TEXT REFERENCES roles(id) ON DELETE SET NULL,  -- null: role deleted since
  department         TEXT NOT NULL DEFAULT '',
  message            TEXT,
  status             TEXT NOT NULL CHECK (status IN ('pending', 'accepted', 'cancelled')),
  token_hash         TEXT NOT NULL UNIQUE,
  invited_by_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at         TEXT NOT NULL,
  expires_at         INTEGER NOT NULL,  -- seconds since 1970
  accepted_at        TEXT,
  cancelled_at       TEXT,
  updated_at         TEXT NOT NULL
);
CREATE INDEX invitations_by_organization ON invitations(organization_id, created_at);
CREATE INDEX invitations_by_email ON invitations(organization_id, email, status);
CREATE INDEX invitations_by_role ON invitations(role_id, status);
)sql"},
};

}  // namespace

// The array has static storage, so the returned span stays valid for the whole program.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::team
