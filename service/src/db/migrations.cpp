#include "db/migrations.hpp"

#include <array>

namespace corvel::db {
namespace {

// Append new versions at the end; never edit one that has shipped.
constexpr std::array migrations{
    migration{1, "organizations, accounts, roles and sign-ins", R"sql(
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
    migration{2, "audit trail", R"sql(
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

void migrate(connection& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      "  version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT NOT NULL)");
  std::int64_t current = 0;
  {
    auto st = db.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (st.step()) current = st.integer(0);
  }
  for (const auto& m : migrations) {
    if (m.version <= current) continue;
    transaction tx(db);
    db.exec(m.sql);
    db.prepare(
          "INSERT INTO schema_migrations (version, name, applied_at) "
          "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))")
        .bind_all(m.version, m.name)
        .run();
    tx.commit();
  }
}

}  // namespace corvel::db
