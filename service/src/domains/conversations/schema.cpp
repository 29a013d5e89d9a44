/*
 * Declares the database tables for conversations, their messages and uploaded media as two
 * numbered migration steps, which schema() hands out as a span. Step 4 creates the three tables
 * with their foreign keys and indexes. Each conversation index leads with organization_id and ends
 * with activity_at, so every list filter can read rows in list order. Messages are indexed by
 * conversation and creation time for a thread, and by next_step_at (milliseconds since 1970) only
 * where it is set. Step 10 adds last_inbound_at, fills it from existing inbound messages, and
 * installs a trigger that keeps it current on later inserts.
 */
#include "domains/conversations/schema.hpp"

#include <array>

namespace corvel::conversations {
namespace {

// Conversations, messages and media. Each step keeps its number and text once it has shipped:
// databases out there recorded it. A change is a new step with the next free number of the whole
// service.
constexpr std::array steps{
    db::migration{4, "conversations, messages and media", R"sql(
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
    db::migration{10, "the reply window of conversations", R"sql(
-- WhatsApp takes free-form replies only within 24 hours of the customer's latest message.
-- The list shows that window on every card, so it is kept on the conversation, by the
-- database itself, whichever code stores the message.
ALTER TABLE conversations ADD COLUMN last_inbound_at TEXT;
UPDATE conversations SET last_inbound_at =
  (SELECT MAX(m.created_at) FROM messages m
   WHERE m.conversation_id = conversations.id AND m.direction = 'inbound');
CREATE TRIGGER messages_inbound_window AFTER INSERT ON messages
WHEN NEW.direction = 'inbound'
BEGIN
  UPDATE conversations SET last_inbound_at = NEW.created_at
  WHERE id = NEW.conversation_id
    AND (last_inbound_at IS NULL OR last_inbound_at < NEW.created_at);
END;
)sql"},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole program; its steps come in
// the order written, 4 then 10. Two rules the SQL enforces: a conversation holds at most one
// message per non-null client_message_id, so a second insert with the same pair fails on
// messages_client_id; and the trigger only moves last_inbound_at forward, because an inbound
// message whose created_at compares lower as text leaves it unchanged.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::conversations
