/*
 * Supplies the automations domain's migration steps: one step, number 15, creates the automations
 * and automation_executions tables with their indexes, plus task_overdue_fired, whose task_id
 * primary key lets a task hold at most one row. The same step adds a partial index over open tasks
 * by due time and a customer_id column on tasks. Because it indexes and alters tasks, it can apply
 * only after a step that creates that table has run. Deleting an organization, automation or task
 * cascades to the rows that name it, while deleting a user or customer only clears the reference.
 */
#include "domains/automations/schema.hpp"

#include <array>

namespace corvel::automations {
namespace {

// Each step keeps its number and text once it has shipped: databases out there recorded it. A
// change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{15, "automations, their executions and overdue tasks already fired", R"sql(
-- conditions and actions are JSON lists checked against the allow-list before they are stored.
CREATE TABLE automations (
  seq                INTEGER PRIMARY KEY,
  id                 TEXT NOT NULL UNIQUE,
  organization_id    TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name               TEXT NOT NULL,
  description        TEXT NOT NULL DEFAULT '',
  status             TEXT NOT NULL CHECK (status IN ('draft', 'enabled', 'disabled', 'error')),
  trigger_type       TEXT NOT NULL,
  conditions         TEXT NOT NULL DEFAULT '[]',
  actions            TEXT NOT NULL DEFAULT '[]',
  last_error_summary TEXT,
  last_run_at        TEXT,
  version            INTEGER NOT NULL DEFAULT 1,
  created_by_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at         TEXT NOT NULL,
  updated_at         TEXT NOT NULL
);
CREATE INDEX automations_by_updated ON automations(organization_id, updated_at);
-- What a change looks up after it commits: the enabled rules of its trigger.
CREATE INDEX automations_enabled ON automations(organization_id, trigger_type)
  WHERE status = 'enabled';

CREATE TABLE automation_executions (
  seq                INTEGER PRIMARY KEY,
  id                 TEXT NOT NULL UNIQUE,
  organization_id    TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  automation_id      TEXT NOT NULL REFERENCES automations(id) ON DELETE CASCADE,
  status             TEXT NOT NULL CHECK (status IN ('running', 'succeeded', 'failed', 'skipped')),
  trigger_type       TEXT NOT NULL,
  entity_type        TEXT NOT NULL,
  entity_id          TEXT NOT NULL,
  safe_error_summary TEXT,
  started_at         TEXT NOT NULL,
  finished_at        TEXT
);
CREATE INDEX automation_executions_by_automation
  ON automation_executions(automation_id, started_at);

-- A task fires "overdue" once in its life; the row outlives restarts of the service.
CREATE TABLE task_overdue_fired (
  task_id  TEXT PRIMARY KEY REFERENCES tasks(id) ON DELETE CASCADE,
  fired_at TEXT NOT NULL
) WITHOUT ROWID;
-- The scheduler's look for open tasks past their due time, across organizations.
CREATE INDEX tasks_open_by_due ON tasks(due_at)
  WHERE due_at IS NOT NULL AND status NOT IN ('completed', 'cancelled');

-- A task an automation makes for the customer whose change fired it.
ALTER TABLE tasks ADD COLUMN customer_id TEXT REFERENCES customers(id) ON DELETE SET NULL;
)sql"},
};

}  // namespace

// Returns a view over a constexpr array with static storage, so the span stays valid for the whole
// run and lists the steps in array order.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::automations
