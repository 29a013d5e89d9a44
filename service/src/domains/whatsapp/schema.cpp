/*
 * Supplies this domain's database schema as one numbered migration step. The step creates the
 * connection, provider template and consent tables, adds a provider message id column to messages,
 * and adds a table of delivery statuses already applied. Partial unique indexes hold two rules
 * that the routes also check: a phone number id may belong to at most one connection across all
 * organizations, and an idempotency key is unique within an organization. Templates and consents
 * hang off connections, customers and organizations through cascading foreign keys. schema() hands
 * out the fixed array, and because a shipped step keeps its number and text, any change goes into
 * a new step with a higher number.
 */
#include "domains/whatsapp/schema.hpp"

#include <array>

namespace corvel::whatsapp {
namespace {

// Each step keeps its number and text once it has shipped.
constexpr std::array steps{
    db::migration{18, "whatsapp connections, provider templates and consents", R"sql(
-- The token is stored sealed (secretbox, key outside the database), never in the clear.
-- A phone number id belongs to one connection of one organization: webhooks are routed by it.
CREATE TABLE whatsapp_connections (
  seq                     INTEGER PRIMARY KEY,
  id                      TEXT NOT NULL UNIQUE,
  organization_id         TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  display_name            TEXT NOT NULL,
  environment             TEXT NOT NULL CHECK (environment IN ('test', 'production')),
  waba_id                 TEXT,
  phone_number_id         TEXT,
  phone_number            TEXT,
  status                  TEXT NOT NULL CHECK (status IN ('draft', 'configured', 'verified',
                                                          'active', 'disabled', 'error')),
  sealed_access_token     TEXT,
  verified_business_name  TEXT,
  verified_at             TEXT,
  subscription_status     TEXT,
  subscribed_at           TEXT,
  activated_at            TEXT,
  last_error_code         TEXT,
  last_error_detail       TEXT,
  templates_synced_at     TEXT,
  idempotency_key         TEXT,
  request_fingerprint     TEXT,
  created_at              TEXT NOT NULL,
  updated_at              TEXT NOT NULL
);
CREATE UNIQUE INDEX whatsapp_connections_phone_number
  ON whatsapp_connections(phone_number_id) WHERE phone_number_id IS NOT NULL;
CREATE UNIQUE INDEX whatsapp_connections_idempotency
  ON whatsapp_connections(organization_id, idempotency_key) WHERE idempotency_key IS NOT NULL;
CREATE INDEX whatsapp_connections_by_organization
  ON whatsapp_connections(organization_id, created_at);

CREATE TABLE whatsapp_provider_templates (
  id                    TEXT PRIMARY KEY,
  organization_id       TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  connection_id         TEXT NOT NULL REFERENCES whatsapp_connections(id) ON DELETE CASCADE,
  provider_template_id  TEXT NOT NULL,
  name                  TEXT NOT NULL,
  language              TEXT NOT NULL,
  category              TEXT NOT NULL,
  status                TEXT NOT NULL,
  body_text             TEXT NOT NULL,
  variable_schema       TEXT NOT NULL,   -- JSON list of variable keys
  required_media_type   TEXT,
  supported             INTEGER NOT NULL,
  synced_at             TEXT NOT NULL,
  UNIQUE (connection_id, name, language)
);

CREATE TABLE whatsapp_consents (
  organization_id      TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  customer_id          TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  purpose              TEXT NOT NULL CHECK (purpose IN ('marketing', 'utility')),
  status               TEXT NOT NULL CHECK (status IN ('opted_in', 'opted_out')),
  source               TEXT NOT NULL,
  recorded_by_user_id  TEXT REFERENCES users(id) ON DELETE SET NULL,
  recorded_at          TEXT NOT NULL,
  PRIMARY KEY (customer_id, purpose)
);

-- The provider's id of a message (wamid): kept on what the transport sent, so delivery
-- statuses find it, and on what came in, so a redelivered webhook stores nothing twice.
ALTER TABLE messages ADD COLUMN provider_message_id TEXT;
CREATE UNIQUE INDEX messages_provider_id ON messages(provider_message_id)
  WHERE provider_message_id IS NOT NULL;

-- Delivery statuses already applied, one row per message and status.
CREATE TABLE whatsapp_status_receipts (
  provider_message_id  TEXT NOT NULL,
  status               TEXT NOT NULL,
  received_at          TEXT NOT NULL,
  PRIMARY KEY (provider_message_id, status)
);
)sql"},
};

}  // namespace

// The span views a namespace-scope array, so it stays valid for the life of the program.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::whatsapp
