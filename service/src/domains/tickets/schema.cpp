/*
 * Supplies the ticket domain's database migration: a single step, number 6, that creates the
 * per-organization number counter, the tickets table with its list indexes, a trigram FTS5 index
 * over title and ticket_number, and the notes and timeline tables. The search table is
 * external-content over tickets, keyed by seq. Three triggers keep it in step: an insert adds an
 * entry, a delete removes one, and an update of title or ticket_number removes the old entry and
 * adds the new one. Deleting an organization cascades to its counter and tickets, and deleting a
 * ticket cascades to its notes and events. Deleting a linked customer, conversation, membership or
 * user only nulls the reference.
 */
#include "domains/tickets/schema.hpp"

#include <array>

namespace corvel::tickets {
namespace {

// Tickets, their numbers, notes, timeline and search index. Each step keeps its number and text
// once it has shipped: databases out there recorded it. A change is a new step with the next
// free number of the whole service.
constexpr std::array steps{
    db::migration{6, "tickets, ticket numbers, notes, timeline and the ticket search index", R"sql(
-- The last number issued per organization. A create bumps it inside its own transaction, so
-- numbers are sequential, distinct under concurrent creates, and never issued twice.
CREATE TABLE ticket_counters (
  organization_id TEXT PRIMARY KEY REFERENCES organizations(id) ON DELETE CASCADE,
  last_number     INTEGER NOT NULL CHECK (last_number > 0)
) WITHOUT ROWID;

-- seq is the stable row number the search index points at; id is what the API shows.
CREATE TABLE tickets (
  seq                    INTEGER PRIMARY KEY,
  id                     TEXT NOT NULL UNIQUE,
  organization_id        TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  number                 INTEGER NOT NULL,
  ticket_number          TEXT NOT NULL,    -- TKT-000042: the number as people write it
  title                  TEXT NOT NULL,
  description            TEXT NOT NULL DEFAULT '',
  customer_id            TEXT REFERENCES customers(id) ON DELETE SET NULL,
  conversation_id        TEXT REFERENCES conversations(id) ON DELETE SET NULL,
  order_id               TEXT,             -- checked by the service once orders exist
  source                 TEXT NOT NULL CHECK (source IN ('manual', 'inbox', 'order')),
  status                 TEXT NOT NULL
                         CHECK (status IN ('open', 'in_progress', 'waiting_on_customer',
                                           'resolved', 'closed', 'reopened')),
  priority               TEXT NOT NULL CHECK (priority IN ('low', 'normal', 'high', 'urgent')),
  category               TEXT NOT NULL
                         CHECK (category IN ('general', 'order_issue', 'payment_issue',
                                             'delivery_issue', 'product_question', 'complaint',
                                             'technical', 'other')),
  assigned_membership_id TEXT REFERENCES memberships(id) ON DELETE SET NULL,
  created_by_user_id     TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at             TEXT NOT NULL,    -- ISO-8601 UTC with milliseconds, like every time
  updated_at             TEXT NOT NULL,    -- here: one width, so text order is time order
  resolved_at            TEXT,
  closed_at              TEXT,
  due_at                 TEXT,
  UNIQUE (organization_id, number)
);
-- The list shows the newest created first and walks an index in that order, so a page costs
-- its own rows: one index for the whole list, one per filter it offers. The agent's index
-- carries the status next, so the agent's open tickets are one range, counted from the index.
-- Ties fall to seq, the rowid every index ends with.
CREATE INDEX tickets_by_created ON tickets(organization_id, created_at);
CREATE INDEX tickets_by_status ON tickets(organization_id, status, created_at);
CREATE INDEX tickets_by_agent ON tickets(organization_id, assigned_membership_id, status, created_at);
CREATE INDEX tickets_by_priority ON tickets(organization_id, priority, created_at);
CREATE INDEX tickets_by_category ON tickets(organization_id, category, created_at);
CREATE INDEX tickets_by_customer ON tickets(organization_id, customer_id, created_at);
CREATE INDEX tickets_by_conversation ON tickets(conversation_id) WHERE conversation_id IS NOT NULL;

-- Substring search over the title and the number (three characters or more); the customer's
-- name is found through the customers' own search index.
CREATE VIRTUAL TABLE tickets_search USING fts5(
  title, ticket_number, content = 'tickets', content_rowid = 'seq', tokenize = 'trigram');
CREATE TRIGGER tickets_search_insert AFTER INSERT ON tickets BEGIN
  INSERT INTO tickets_search (rowid, title, ticket_number)
  VALUES (new.seq, new.title, new.ticket_number);
END;
CREATE TRIGGER tickets_search_delete AFTER DELETE ON tickets BEGIN
  INSERT INTO tickets_search (tickets_search, rowid, title, ticket_number)
  VALUES ('delete', old.seq, old.title, old.ticket_number);
END;
CREATE TRIGGER tickets_search_update AFTER UPDATE OF title, ticket_number ON tickets BEGIN
  INSERT INTO tickets_search (tickets_search, rowid, title, ticket_number)
  VALUES ('delete', old.seq, old.title, old.ticket_number);
  INSERT INTO tickets_search (rowid, title, ticket_number)
  VALUES (new.seq, new.title, new.ticket_number);
END;

-- Internal notes, for agents only.
CREATE TABLE ticket_notes (
  seq            INTEGER PRIMARY KEY,
  id             TEXT NOT NULL UNIQUE,
  ticket_id      TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  author_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  body           TEXT NOT NULL,
  created_at     TEXT NOT NULL
);
CREATE INDEX ticket_notes_by_ticket ON ticket_notes(ticket_id, created_at);

-- What happened to a ticket, in the service's own words: created, updated, assigned,
-- status_changed, priority_changed, note_added.
CREATE TABLE ticket_events (
  seq           INTEGER PRIMARY KEY,
  id            TEXT NOT NULL UNIQUE,
  ticket_id     TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  event         TEXT NOT NULL,
  detail        TEXT,
  actor_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at    TEXT NOT NULL
);
CREATE INDEX ticket_events_by_ticket ON ticket_events(ticket_id, created_at);
)sql"},
};

}  // namespace

// Returns a view over the constant array without copying it, in array order. The span stays valid
// for the whole run because steps has static storage.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::tickets
