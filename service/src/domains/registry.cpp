/*
 * Holds the service's single table of domains and builds two things from it: the full ordered list
 * of schema steps, and the route registrations. A domain whose schema is nullptr adds no steps,
 * but its routes are still registered. Routes are added in table order, and schema steps are
 * applied in version order, whatever the table order.
 */
#include "domains/registry.hpp"

#include <algorithm>
#include <array>

#include "domains/audit/routes.hpp"
#include "domains/audit/schema.hpp"
#include "domains/auth/routes.hpp"
#include "domains/auth/schema.hpp"
#include "domains/automations/routes.hpp"
#include "domains/automations/schema.hpp"
#include "domains/catalogues/routes.hpp"
#include "domains/conversations/routes.hpp"
#include "domains/conversations/schema.hpp"
#include "domains/copilot/routes.hpp"
#include "domains/copilot/schema.hpp"
#include "domains/customers/routes.hpp"
#include "domains/customers/schema.hpp"
#include "domains/events/routes.hpp"
#include "domains/insights/routes.hpp"
#include "domains/insights/schema.hpp"
#include "domains/invitations/routes.hpp"
#include "domains/orders/routes.hpp"
#include "domains/orders/schema.hpp"
#include "domains/organization_settings/routes.hpp"
#include "domains/organization_settings/schema.hpp"
#include "domains/preferences/routes.hpp"
#include "domains/products/routes.hpp"
#include "domains/products/schema.hpp"
#include "domains/roles/routes.hpp"
#include "domains/segments/routes.hpp"
#include "domains/segments/schema.hpp"
#include "domains/tasks/routes.hpp"
#include "domains/tasks/schema.hpp"
#include "domains/team/routes.hpp"
#include "domains/team/schema.hpp"
#include "domains/templates/routes.hpp"
#include "domains/templates/schema.hpp"
#include "domains/tickets/routes.hpp"
#include "domains/tickets/schema.hpp"
#include "domains/whatsapp/routes.hpp"
#include "domains/whatsapp/schema.hpp"

namespace corvel::domains {
namespace {

// One line per domain.
constexpr std::array list{
    domain{"accounts", accounts::schema, accounts::register_routes},
    domain{"team", team::schema, team::register_routes},
    domain{"roles", nullptr, roles::register_routes},
    domain{"audit", audit::schema, audit::register_routes},
    domain{"customers", customers::schema, customers::register_routes},
    domain{"conversations", conversations::schema, conversations::register_routes},
    domain{"tickets", tickets::schema, tickets::register_routes},
    domain{"tasks", tasks::schema, tasks::register_routes},
    domain{"products", products::schema, products::register_routes},
    domain{"orders", orders::schema, orders::register_routes},
    domain{"catalogues", nullptr, catalogues::register_routes},
    domain{"events", nullptr, events::register_routes},
    domain{"copilot", copilot::schema, copilot::register_routes},
    domain{"templates", templates::schema, templates::register_routes},
    domain{"segments", segments::schema, segments::register_routes},
    domain{"automations", automations::schema, automations::register_routes},
    domain{"invitations", nullptr, invitations::register_routes},
    domain{"organization-settings", organization_settings::schema,
           organization_settings::register_routes},
    domain{"preferences", nullptr, preferences::register_routes},
    domain{"whatsapp", whatsapp::schema, whatsapp::register_routes},
    domain{"insights", insights::schema, insights::register_routes},
};

}  // namespace

// The span refers to the static table itself, so it stays valid for the whole run.
std::span<const domain> all() { return list; }

// Builds a new vector on each call. With no schema steps it returns an empty vector.
std::vector<db::migration> schema_steps() {
  std::vector<db::migration> steps;
  // This skips the entries whose tables live in another domain's schema, such as roles and
  // catalogues.
  for (const auto& d : list)
    if (d.schema != nullptr)
      for (const auto& step : d.schema()) steps.push_back(step);
  // The sort gives a single order across domains. For example, products' 8 and 12 fall in among
  // the other domains' numbers. std::sort is not stable, so version numbers must be unique across
  // the whole service; two steps with the same version would end up in no fixed order.
  std::sort(steps.begin(), steps.end(),
            [](const db::migration& a, const db::migration& b) { return a.version < b.version; });
  return steps;
}

void register_routes(http::router& r) {
  // Every row of the table has a routes function, so this calls each one without a null check, in
  // table order.
  for (const auto& d : list) d.routes(r);
}

}  // namespace corvel::domains

namespace corvel::db {

// This overload gathers the steps afresh on each call and passes them, in version order, to the
// two-argument migrate.
void migrate(connection& db) { migrate(db, domains::schema_steps()); }

}  // namespace corvel::db
