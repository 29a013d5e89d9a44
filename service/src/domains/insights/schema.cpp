/*
 * Supplies the insights domain's two migration steps, 20 and 21, as SQL text in a constexpr array
 * that schema() hands out. Each summary table is first filled from the rows already present, then
 * kept in step by AFTER INSERT, DELETE and UPDATE triggers on the source tables. Count rows are
 * never removed: a delete or a move only lowers n, which can then stay at zero. In figure_counts
 * each SQL comparison yields 1 or 0. Inserting an unarchived customer adds 1 to customers.active
 * and 0 to customers.archived, and archiving it later adds -1 and +1.
 */
#include "domains/insights/schema.hpp"

#include <array>

namespace corvel::insights {
namespace {

// Each step keeps its number and text once it has shipped: databases out there recorded it. A
// change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{20, "indexes for the dashboard and analytics figures", R"sql(
-- Every figure over a period is a range of created (or resolved, completed) times within one
-- organization, so each is counted from an index range instead of reading the table. The
-- columns after the time let a count split by status, direction or payment, and add up
-- totals, from the index alone.
CREATE INDEX messages_by_created ON messages(organization_id, created_at, direction, status);
CREATE INDEX conversations_by_created ON conversations(organization_id, created_at, status);
CREATE INDEX orders_figures_by_created
  ON orders(organization_id, created_at, status, payment_status, grand_total_minor);
CREATE INDEX tickets_by_resolved ON tickets(organization_id, resolved_at)
  WHERE resolved_at IS NOT NULL;
CREATE INDEX tasks_by_completed ON tasks(organization_id, completed_at)
  WHERE completed_at IS NOT NULL;

-- Messages are the largest table by far, so their figures are also kept per hour (UTC) by the
-- database itself, whichever code writes a message or moves its status on: a period reads its
-- whole hours here and only the partial hours at its two edges from messages_by_created.
CREATE TABLE message_hours (
  organization_id TEXT NOT NULL,
  hour            TEXT NOT NULL,   -- the first 13 characters of created_at: 2026-12-16T09
  direction       TEXT NOT NULL,
  status          TEXT NOT NULL,
  n               INTEGER NOT NULL,
  PRIMARY KEY (organization_id, hour, direction, status)
) WITHOUT ROWID;
INSERT INTO message_hours (organization_id, hour, direction, status, n)
  SELECT organization_id, substr(created_at, 1, 13), direction, status, COUNT(*)
  FROM messages GROUP BY 1, 2, 3, 4;
CREATE TRIGGER messages_hours_insert AFTER INSERT ON messages BEGIN
  INSERT OR IGNORE INTO message_hours (organization_id, hour, direction, status, n)
    VALUES (NEW.organization_id, substr(NEW.created_at, 1, 13), NEW.direction, NEW.status, 0);
  UPDATE message_hours SET n = n + 1
    WHERE organization_id = NEW.organization_id AND hour = substr(NEW.created_at, 1, 13)
      AND direction = NEW.direction AND status = NEW.status;
END;
CREATE TRIGGER messages_hours_delete AFTER DELETE ON messages BEGIN
  UPDATE message_hours SET n = n - 1
    WHERE organization_id = OLD.organization_id AND hour = substr(OLD.created_at, 1, 13)
      AND direction = OLD.direction AND status = OLD.status;
END;
CREATE TRIGGER messages_hours_update
AFTER UPDATE OF organization_id, created_at, direction, status ON messages BEGIN
  UPDATE message_hours SET n = n - 1
    WHERE organization_id = OLD.organization_id AND hour = substr(OLD.created_at, 1, 13)
      AND direction = OLD.direction AND status = OLD.status;
  INSERT OR IGNORE INTO message_hours (organization_id, hour, direction, status, n)
    VALUES (NEW.organization_id, substr(NEW.created_at, 1, 13), NEW.direction, NEW.status, 0);
  UPDATE message_hours SET n = n + 1
    WHERE organization_id = NEW.organization_id AND hour = substr(NEW.created_at, 1, 13)
      AND direction = NEW.direction AND status = NEW.status;
END;
)sql"},
    db::migration{21, "figures kept by triggers: the organization now, and counts per day", R"sql(
-- The figures that describe an organization as it is now (customers not archived, open
-- conversations and tickets, open tasks, and those of them with an agent) are counted by the
-- database as rows come, go and change, so the dashboard reads a handful of rows instead of
-- counting tens of thousands of index entries on every request.
CREATE TABLE figure_counts (
  organization_id TEXT NOT NULL,
  figure          TEXT NOT NULL,   -- 'customers.active', 'tickets.urgent_open', …
  n               INTEGER NOT NULL,
  PRIMARY KEY (organization_id, figure)
) WITHOUT ROWID;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'customers.active', COUNT(*) FILTER (WHERE customers.is_archived = 0) FROM customers
  GROUP BY organization_id;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'customers.archived', COUNT(*) FILTER (WHERE customers.is_archived = 1) FROM customers
  GROUP BY organization_id;
CREATE TRIGGER customers_figures_insert AFTER INSERT ON customers BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (NEW.organization_id, 'customers.active', (NEW.is_archived = 0)),
    (NEW.organization_id, 'customers.archived', (NEW.is_archived = 1))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
CREATE TRIGGER customers_figures_delete AFTER DELETE ON customers BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (OLD.organization_id, 'customers.active', -(OLD.is_archived = 0)),
    (OLD.organization_id, 'customers.archived', -(OLD.is_archived = 1))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
CREATE TRIGGER customers_figures_update AFTER UPDATE OF organization_id, is_archived ON customers
WHEN OLD.organization_id IS NOT NEW.organization_id OR OLD.is_archived IS NOT NEW.is_archived BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (OLD.organization_id, 'customers.active', -(OLD.is_archived = 0)),
    (OLD.organization_id, 'customers.archived', -(OLD.is_archived = 1))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (NEW.organization_id, 'customers.active', (NEW.is_archived = 0)),
    (NEW.organization_id, 'customers.archived', (NEW.is_archived = 1))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'conversations.open', COUNT(*) FILTER (WHERE conversations.status = 'open') FROM conversations
  GROUP BY organization_id;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'conversations.pending', COUNT(*) FILTER (WHERE conversations.status = 'pending') FROM conversations
  GROUP BY organization_id;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'conversations.unassigned_open', COUNT(*) FILTER (WHERE conversations.status = 'open' AND conversations.assigned_membership_id IS NULL) FROM conversations
  GROUP BY organization_id;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'conversations.assigned_active', COUNT(*) FILTER (WHERE conversations.status IN ('open', 'pending') AND conversations.assigned_membership_id IS NOT NULL) FROM conversations
  GROUP BY organization_id;
CREATE TRIGGER conversations_figures_insert AFTER INSERT ON conversations BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (NEW.organization_id, 'conversations.open', (NEW.status = 'open')),
    (NEW.organization_id, 'conversations.pending', (NEW.status = 'pending')),
    (NEW.organization_id, 'conversations.unassigned_open', (NEW.status = 'open' AND NEW.assigned_membership_id IS NULL)),
    (NEW.organization_id, 'conversations.assigned_active', (NEW.status IN ('open', 'pending') AND NEW.assigned_membership_id IS NOT NULL))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
CREATE TRIGGER conversations_figures_delete AFTER DELETE ON conversations BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (OLD.organization_id, 'conversations.open', -(OLD.status = 'open')),
    (OLD.organization_id, 'conversations.pending', -(OLD.status = 'pending')),
    (OLD.organization_id, 'conversations.unassigned_open', -(OLD.status = 'open' AND OLD.assigned_membership_id IS NULL)),
    (OLD.organization_id, 'conversations.assigned_active', -(OLD.status IN ('open', 'pending') AND OLD.assigned_membership_id IS NOT NULL))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
CREATE TRIGGER conversations_figures_update AFTER UPDATE OF organization_id, status, assigned_membership_id ON conversations
WHEN OLD.organization_id IS NOT NEW.organization_id OR OLD.status IS NOT NEW.status OR OLD.assigned_membership_id IS NOT NEW.assigned_membership_id BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (OLD.organization_id, 'conversations.open', -(OLD.status = 'open')),
    (OLD.organization_id, 'conversations.pending', -(OLD.status = 'pending')),
    (OLD.organization_id, 'conversations.unassigned_open', -(OLD.status = 'open' AND OLD.assigned_membership_id IS NULL)),
    (OLD.organization_id, 'conversations.assigned_active', -(OLD.status IN ('open', 'pending') AND OLD.assigned_membership_id IS NOT NULL))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (NEW.organization_id, 'conversations.open', (NEW.status = 'open')),
    (NEW.organization_id, 'conversations.pending', (NEW.status = 'pending')),
    (NEW.organization_id, 'conversations.unassigned_open', (NEW.status = 'open' AND NEW.assigned_membership_id IS NULL)),
    (NEW.organization_id, 'conversations.assigned_active', (NEW.status IN ('open', 'pending') AND NEW.assigned_membership_id IS NOT NULL))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'tickets.open', COUNT(*) FILTER (WHERE tickets.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened')) FROM tickets
  GROUP BY organization_id;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'tickets.urgent_open', COUNT(*) FILTER (WHERE tickets.priority = 'urgent' AND tickets.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened')) FROM tickets
  GROUP BY organization_id;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'tickets.assigned_open', COUNT(*) FILTER (WHERE tickets.assigned_membership_id IS NOT NULL AND tickets.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened')) FROM tickets
  GROUP BY organization_id;
CREATE TRIGGER tickets_figures_insert AFTER INSERT ON tickets BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (NEW.organization_id, 'tickets.open', (NEW.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened'))),
    (NEW.organization_id, 'tickets.urgent_open', (NEW.priority = 'urgent' AND NEW.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened'))),
    (NEW.organization_id, 'tickets.assigned_open', (NEW.assigned_membership_id IS NOT NULL AND NEW.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened')))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
CREATE TRIGGER tickets_figures_delete AFTER DELETE ON tickets BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (OLD.organization_id, 'tickets.open', -(OLD.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened'))),
    (OLD.organization_id, 'tickets.urgent_open', -(OLD.priority = 'urgent' AND OLD.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened'))),
    (OLD.organization_id, 'tickets.assigned_open', -(OLD.assigned_membership_id IS NOT NULL AND OLD.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened')))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
CREATE TRIGGER tickets_figures_update AFTER UPDATE OF organization_id, status, priority, assigned_membership_id ON tickets
WHEN OLD.organization_id IS NOT NEW.organization_id OR OLD.status IS NOT NEW.status OR OLD.priority IS NOT NEW.priority OR OLD.assigned_membership_id IS NOT NEW.assigned_membership_id BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (OLD.organization_id, 'tickets.open', -(OLD.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened'))),
    (OLD.organization_id, 'tickets.urgent_open', -(OLD.priority = 'urgent' AND OLD.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened'))),
    (OLD.organization_id, 'tickets.assigned_open', -(OLD.assigned_membership_id IS NOT NULL AND OLD.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened')))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (NEW.organization_id, 'tickets.open', (NEW.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened'))),
    (NEW.organization_id, 'tickets.urgent_open', (NEW.priority = 'urgent' AND NEW.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened'))),
    (NEW.organization_id, 'tickets.assigned_open', (NEW.assigned_membership_id IS NOT NULL AND NEW.status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened')))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'tasks.open', COUNT(*) FILTER (WHERE tasks.status IN ('open', 'in_progress', 'blocked')) FROM tasks
  GROUP BY organization_id;
INSERT INTO figure_counts (organization_id, figure, n)
  SELECT organization_id, 'tasks.assigned_open', COUNT(*) FILTER (WHERE tasks.assigned_membership_id IS NOT NULL AND tasks.status IN ('open', 'in_progress', 'blocked')) FROM tasks
  GROUP BY organization_id;
CREATE TRIGGER tasks_figures_insert AFTER INSERT ON tasks BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (NEW.organization_id, 'tasks.open', (NEW.status IN ('open', 'in_progress', 'blocked'))),
    (NEW.organization_id, 'tasks.assigned_open', (NEW.assigned_membership_id IS NOT NULL AND NEW.status IN ('open', 'in_progress', 'blocked')))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
CREATE TRIGGER tasks_figures_delete AFTER DELETE ON tasks BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (OLD.organization_id, 'tasks.open', -(OLD.status IN ('open', 'in_progress', 'blocked'))),
    (OLD.organization_id, 'tasks.assigned_open', -(OLD.assigned_membership_id IS NOT NULL AND OLD.status IN ('open', 'in_progress', 'blocked')))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;
CREATE TRIGGER tasks_figures_update AFTER UPDATE OF organization_id, status, assigned_membership_id ON tasks
WHEN OLD.organization_id IS NOT NEW.organization_id OR OLD.status IS NOT NEW.status OR OLD.assigned_membership_id IS NOT NEW.assigned_membership_id BEGIN
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (OLD.organization_id, 'tasks.open', -(OLD.status IN ('open', 'in_progress', 'blocked'))),
    (OLD.organization_id, 'tasks.assigned_open', -(OLD.assigned_membership_id IS NOT NULL AND OLD.status IN ('open', 'in_progress', 'blocked')))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
  INSERT INTO figure_counts (organization_id, figure, n) VALUES
    (NEW.organization_id, 'tasks.open', (NEW.status IN ('open', 'in_progress', 'blocked'))),
    (NEW.organization_id, 'tasks.assigned_open', (NEW.assigned_membership_id IS NOT NULL AND NEW.status IN ('open', 'in_progress', 'blocked')))
  ON CONFLICT (organization_id, figure) DO UPDATE SET n = n + excluded.n;
END;

-- Periods of many days add up whole UTC days here instead of walking every row (or every hour)
-- of the period; only the partial days at a period's two edges are counted finer: messages
-- from message_hours and messages_by_created, the others from their created-at indexes.
CREATE TABLE message_days (
  organization_id TEXT NOT NULL,
  day             TEXT NOT NULL,   -- the first 10 characters of created_at: 2026-12-16
  direction       TEXT NOT NULL,
  status          TEXT NOT NULL,
  n               INTEGER NOT NULL,
  PRIMARY KEY (organization_id, day, direction, status)
) WITHOUT ROWID;
INSERT INTO message_days (organization_id, day, direction, status, n)
  SELECT organization_id, substr(created_at, 1, 10), direction, status, COUNT(*)
  FROM messages GROUP BY 1, 2, 3, 4;
CREATE TRIGGER messages_days_insert AFTER INSERT ON messages BEGIN
  INSERT INTO message_days (organization_id, day, direction, status, n)
    VALUES (NEW.organization_id, substr(NEW.created_at, 1, 10), NEW.direction, NEW.status, 1)
  ON CONFLICT (organization_id, day, direction, status) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER messages_days_delete AFTER DELETE ON messages BEGIN
  UPDATE message_days SET n = n - 1
    WHERE organization_id = OLD.organization_id AND day = substr(OLD.created_at, 1, 10)
      AND direction = OLD.direction AND status = OLD.status;
END;
CREATE TRIGGER messages_days_update
AFTER UPDATE OF organization_id, created_at, direction, status ON messages BEGIN
  UPDATE message_days SET n = n - 1
    WHERE organization_id = OLD.organization_id AND day = substr(OLD.created_at, 1, 10)
      AND direction = OLD.direction AND status = OLD.status;
  INSERT INTO message_days (organization_id, day, direction, status, n)
    VALUES (NEW.organization_id, substr(NEW.created_at, 1, 10), NEW.direction, NEW.status, 1)
  ON CONFLICT (organization_id, day, direction, status) DO UPDATE SET n = n + 1;
END;

CREATE TABLE created_days (
  organization_id TEXT NOT NULL,
  kind            TEXT NOT NULL,   -- customers, conversations or tickets
  day             TEXT NOT NULL,   -- the first 10 characters of created_at
  n               INTEGER NOT NULL,
  PRIMARY KEY (organization_id, kind, day)
) WITHOUT ROWID;
INSERT INTO created_days (organization_id, kind, day, n)
  SELECT organization_id, 'customers', substr(created_at, 1, 10), COUNT(*) FROM customers GROUP BY 1, 3;
CREATE TRIGGER customers_days_insert AFTER INSERT ON customers BEGIN
  INSERT INTO created_days (organization_id, kind, day, n)
    VALUES (NEW.organization_id, 'customers', substr(NEW.created_at, 1, 10), 1)
  ON CONFLICT (organization_id, kind, day) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER customers_days_delete AFTER DELETE ON customers BEGIN
  UPDATE created_days SET n = n - 1
    WHERE organization_id = OLD.organization_id AND kind = 'customers'
      AND day = substr(OLD.created_at, 1, 10);
END;
CREATE TRIGGER customers_days_update AFTER UPDATE OF organization_id, created_at ON customers
WHEN OLD.organization_id IS NOT NEW.organization_id OR OLD.created_at IS NOT NEW.created_at BEGIN
  UPDATE created_days SET n = n - 1
    WHERE organization_id = OLD.organization_id AND kind = 'customers'
      AND day = substr(OLD.created_at, 1, 10);
  INSERT INTO created_days (organization_id, kind, day, n)
    VALUES (NEW.organization_id, 'customers', substr(NEW.created_at, 1, 10), 1)
  ON CONFLICT (organization_id, kind, day) DO UPDATE SET n = n + 1;
END;
INSERT INTO created_days (organization_id, kind, day, n)
  SELECT organization_id, 'conversations', substr(created_at, 1, 10), COUNT(*) FROM conversations GROUP BY 1, 3;
CREATE TRIGGER conversations_days_insert AFTER INSERT ON conversations BEGIN
  INSERT INTO created_days (organization_id, kind, day, n)
    VALUES (NEW.organization_id, 'conversations', substr(NEW.created_at, 1, 10), 1)
  ON CONFLICT (organization_id, kind, day) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER conversations_days_delete AFTER DELETE ON conversations BEGIN
  UPDATE created_days SET n = n - 1
    WHERE organization_id = OLD.organization_id AND kind = 'conversations'
      AND day = substr(OLD.created_at, 1, 10);
END;
CREATE TRIGGER conversations_days_update AFTER UPDATE OF organization_id, created_at ON conversations
WHEN OLD.organization_id IS NOT NEW.organization_id OR OLD.created_at IS NOT NEW.created_at BEGIN
  UPDATE created_days SET n = n - 1
    WHERE organization_id = OLD.organization_id AND kind = 'conversations'
      AND day = substr(OLD.created_at, 1, 10);
  INSERT INTO created_days (organization_id, kind, day, n)
    VALUES (NEW.organization_id, 'conversations', substr(NEW.created_at, 1, 10), 1)
  ON CONFLICT (organization_id, kind, day) DO UPDATE SET n = n + 1;
END;
INSERT INTO created_days (organization_id, kind, day, n)
  SELECT organization_id, 'tickets', substr(created_at, 1, 10), COUNT(*) FROM tickets GROUP BY 1, 3;
CREATE TRIGGER tickets_days_insert AFTER INSERT ON tickets BEGIN
  INSERT INTO created_days (organization_id, kind, day, n)
    VALUES (NEW.organization_id, 'tickets', substr(NEW.created_at, 1, 10), 1)
  ON CONFLICT (organization_id, kind, day) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER tickets_days_delete AFTER DELETE ON tickets BEGIN
  UPDATE created_days SET n = n - 1
    WHERE organization_id = OLD.organization_id AND kind = 'tickets'
      AND day = substr(OLD.created_at, 1, 10);
END;
CREATE TRIGGER tickets_days_update AFTER UPDATE OF organization_id, created_at ON tickets
WHEN OLD.organization_id IS NOT NEW.organization_id OR OLD.created_at IS NOT NEW.created_at BEGIN
  UPDATE created_days SET n = n - 1
    WHERE organization_id = OLD.organization_id AND kind = 'tickets'
      AND day = substr(OLD.created_at, 1, 10);
  INSERT INTO created_days (organization_id, kind, day, n)
    VALUES (NEW.organization_id, 'tickets', substr(NEW.created_at, 1, 10), 1)
  ON CONFLICT (organization_id, kind, day) DO UPDATE SET n = n + 1;
END;
)sql"},
};

}  // namespace

// Returns a view over steps. The array has static storage, so the span stays valid for the whole
// program, and its entries keep the order written, 20 before 21. After step 21's backfill,
// figure_counts has rows only for organizations that already had rows in the source table. Other
// organizations get theirs from the first trigger upsert, which is why those triggers use ON
// CONFLICT rather than a bare UPDATE. The day and hour delete triggers use a plain UPDATE because
// the row they lower was created when that message or record was counted.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::insights
