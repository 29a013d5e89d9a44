/*
 * Supplies the first schema migration for accounts: organizations, users, roles and their
 * permissions, memberships, sign-ins, both token tables and the demo seed ledger. The foreign keys
 * declare ON DELETE CASCADE from organization to roles and memberships, from membership or user to
 * sign-ins, and from sign-in to its tokens. UNIQUE on slug and email backs the registration
 * checks, and UNIQUE (organization_id, user_id) allows one membership per user per organization,
 * so a slug selects at most one. Membership status is limited to active, invited, suspended and
 * deactivated.
 */
#include "domains/auth/schema.hpp"

#include <array>

namespace corvel::accounts {
namespace {

// Organizations, accounts, roles, memberships and sign-ins. Each step keeps its number and text
// once it has shipped: databases out there recorded it. A change is a new step with the next free
// number of the whole service.
constexpr std::array steps{
    db::migration{1, "organizations, accounts, roles and sign-ins", R"sql(
CREATE TABLE organizations (
  id         TEXT PRIMARY KEY,
  name       TEXT NOT NULL,
  slug       TEXT NOT NULL UNIQUE,
  currency   TEXT NOT NULL DEFAULT 'KES',
  timezone   TEXT NOT NULL DEFAULT 'Africa/Nairobi',
  created_at TEXT NOT NULL
);

CREATE TABLE users (
  id            TEXT PRIMARY KEY,
  email         TEXT NOT NULL UNIQUE,  -- trimmed and lower-cased before it is stored
  first_name    TEXT NOT NULL,
  last_name     TEXT NOT NULL,
  display_name  TEXT NOT NULL,
  password_hash TEXT,                  -- Argon2id; null until an invited person sets one
  created_at    TEXT NOT NULL
);

CREATE TABLE roles (
  id              TEXT PRIMARY KEY,
  organization_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name            TEXT NOT NULL,
  description     TEXT NOT NULL DEFAULT '',
  role_type       TEXT NOT NULL,
  is_system       INTEGER NOT NULL DEFAULT 0,
  is_default      INTEGER NOT NULL DEFAULT 0,
  created_at      TEXT NOT NULL,
  updated_at      TEXT NOT NULL,
  UNIQUE (organization_id, name)
);
CREATE INDEX roles_organization ON roles(organization_id);

CREATE TABLE role_permissions (
  role_id        TEXT NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
  permission_key TEXT NOT NULL,
  PRIMARY KEY (role_id, permission_key)
) WITHOUT ROWID;

CREATE TABLE memberships (
  id              TEXT PRIMARY KEY,
  organization_id TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  user_id         TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role_id         TEXT NOT NULL REFERENCES roles(id),
  status          TEXT NOT NULL
                  CHECK (status IN ('active', 'invited', 'suspended', 'deactivated')),
  joined_at       TEXT NOT NULL,
  UNIQUE (organization_id, user_id)
);
CREATE INDEX memberships_user ON memberships(user_id);
CREATE INDEX memberships_role ON memberships(role_id);

-- One row per sign-in. Its refresh tokens form a family: each refresh rotates the token,
-- and presenting a rotated one revokes the whole sign-in.
CREATE TABLE sign_ins (
  id            TEXT PRIMARY KEY,
  membership_id TEXT NOT NULL REFERENCES memberships(id) ON DELETE CASCADE,
  user_id       TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  remember_me   INTEGER NOT NULL,
  created_at    INTEGER NOT NULL,
  revoked_at    INTEGER,
  revoke_reason TEXT
);
CREATE INDEX sign_ins_user ON sign_ins(user_id);

-- Tokens are stored only as BLAKE2b hashes; times are seconds since 1970.
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  sign_in_id TEXT NOT NULL REFERENCES sign_ins(id) ON DELETE CASCADE,
  issued_at  INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  rotated_at INTEGER
) WITHOUT ROWID;
CREATE INDEX refresh_tokens_sign_in ON refresh_tokens(sign_in_id);

CREATE TABLE access_tokens (
  token_hash TEXT PRIMARY KEY,
  sign_in_id TEXT NOT NULL REFERENCES sign_ins(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX access_tokens_sign_in ON access_tokens(sign_in_id);

-- Which parts of the demo seed this database already holds.
CREATE TABLE seed_runs (
  name       TEXT PRIMARY KEY,
  applied_at TEXT NOT NULL
);
)sql"},
};

}  // namespace

// Returns a view over the static constexpr array, so the span stays valid for the whole program,
// steps in listed order.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::accounts
