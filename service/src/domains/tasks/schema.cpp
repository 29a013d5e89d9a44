#include "domains/tasks/schema.hpp"

#include <array>

namespace corvel::tasks {
namespace {

// Each step keeps its number and text once it has shipped: databases out there recorded it. A
// change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{7, "tasks", R"sql(
-- Times are ISO-8601 UTC with milliseconds, like every time here: one width, so comparing the
-- text compares the instants.
CREATE TABLE tasks (
  seq                INTEGER PRIMARY KEY,
  id                 TEXT NOT NULL UNIQUE,
  organization_id    TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  title              TEXT NOT NULL,
  description        TEXT,
  status             TEXT NOT NULL
                     CHECK (status IN ('open', 'in_progress', 'blocked', 'completed', 'cancelled')),
  priority           TEXT NOT NULL CHECK (priority IN ('low', 'normal', 'high', 'urgent')),
  due_at             TEXT,
  created_by_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  created_at         TEXT NOT NULL,
  updated_at         TEXT NOT NULL,
  completed_at       TEXT
);
-- The list shows the newest created first; the due filters are ranges of due times.
CREATE INDEX tasks_by_created ON tasks(organization_id, created_at);
CREATE INDEX tasks_by_status ON tasks(organization_id, status, created_at);
CREATE INDEX tasks_by_due ON tasks(organization_id, due_at);
)sql"},
};

}  // namespace

std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::tasks
