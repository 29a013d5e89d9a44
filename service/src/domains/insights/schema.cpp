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
)sql"},
};

}  // namespace

std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::insights
