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
    migration{3, "customers, tags, notes and the customer search index", R"sql(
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
    migration{4, "conversations, messages and media", R"sql(
CREATE TABLE conversations (
  seq                    INTEGER PRIMARY KEY,
  id                     TEXT NOT NULL UNIQUE,
  organization_id        TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  customer_id            TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  status                 TEXT NOT NULL CHECK (status IN ('open', 'pending', 'resolved')),
  assigned_membership_id TEXT REFERENCES memberships(id) ON DELETE SET NULL,
  last_message_preview   TEXT,
  last_message_at        TEXT,            -- null until the first message
  activity_at            TEXT NOT NULL,   -- last_message_at, else created_at: the list order
  unread_count           INTEGER NOT NULL DEFAULT 0 CHECK (unread_count >= 0),
  created_at             TEXT NOT NULL,
  updated_at             TEXT NOT NULL,
  resolved_at            TEXT
);
CREATE INDEX conversations_by_activity ON conversations(organization_id, activity_at);
CREATE INDEX conversations_by_status ON conversations(organization_id, status, activity_at);
CREATE INDEX conversations_by_agent
  ON conversations(organization_id, assigned_membership_id, activity_at);
CREATE INDEX conversations_unread ON conversations(organization_id, activity_at)
  WHERE unread_count > 0;
CREATE INDEX conversations_by_customer ON conversations(customer_id, activity_at);

-- Uploaded files. The file on disk is named safe_filename, which the service generates;
-- the name the uploader gave is kept for display only.
CREATE TABLE media_assets (
  id                  TEXT PRIMARY KEY,
  organization_id     TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  media_type          TEXT NOT NULL CHECK (media_type IN ('image', 'document', 'audio', 'video')),
  content_type        TEXT NOT NULL,
  original_filename   TEXT NOT NULL DEFAULT '',
  safe_filename       TEXT NOT NULL UNIQUE,
  byte_size           INTEGER NOT NULL,
  sha256              TEXT NOT NULL,
  status              TEXT NOT NULL DEFAULT 'ready',
  uploaded_by_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at          TEXT NOT NULL
);
CREATE INDEX media_assets_by_organization ON media_assets(organization_id, media_type, created_at);

CREATE TABLE messages (
  seq                     INTEGER PRIMARY KEY,
  id                      TEXT NOT NULL UNIQUE,
  organization_id         TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  conversation_id         TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  customer_id             TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  direction               TEXT NOT NULL CHECK (direction IN ('inbound', 'outbound', 'internal')),
  message_type            TEXT NOT NULL,
  body                    TEXT NOT NULL DEFAULT '',
  status                  TEXT NOT NULL
                          CHECK (status IN ('queued', 'sent', 'delivered', 'read', 'failed',
                                            'received')),
  simulated               INTEGER NOT NULL DEFAULT 0,
  sender_user_id          TEXT REFERENCES users(id) ON DELETE SET NULL,
  failure_reason          TEXT,
  interactive_type        TEXT,
  interactive_reply_id    TEXT,
  interactive_title       TEXT,
  interactive_description TEXT,
  media_id                TEXT REFERENCES media_assets(id),
  client_message_id       TEXT,
  attempts                INTEGER NOT NULL DEFAULT 0,
  next_step_at            INTEGER,         -- ms since 1970: when the provider moves it on
  created_at              TEXT NOT NULL,
  sent_at                 TEXT,
  delivered_at            TEXT,
  read_at                 TEXT,
  failed_at               TEXT
);
CREATE INDEX messages_thread ON messages(conversation_id, created_at, seq);
CREATE INDEX messages_due ON messages(next_step_at) WHERE next_step_at IS NOT NULL;
CREATE UNIQUE INDEX messages_client_id ON messages(conversation_id, client_message_id)
  WHERE client_message_id IS NOT NULL;
)sql"},
    migration{5, "custom fields of customers", R"sql(
-- Free label/value pairs, a JSON list of {"label", "value"} in the order the team wrote them.
ALTER TABLE customers ADD COLUMN custom_fields TEXT NOT NULL DEFAULT '[]';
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
