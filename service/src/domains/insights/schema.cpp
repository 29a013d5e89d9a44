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
};

}  // namespace

std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::insights
