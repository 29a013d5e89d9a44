#pragma once
// The one list of the service's domains. A new domain adds its folder and one line to the
// table in registry.cpp: its schema steps and its routes.
#include <span>
#include <vector>

#include "db/migrations.hpp"
#include "http/router.hpp"

namespace corvel::domains {

struct domain {
  const char* name;
  // The domain's numbered schema steps; nullptr when its tables live in another's.
  std::span<const db::migration> (*schema)();
  // Adds the domain's routes (the router hands them the app, settings included).
  void (*routes)(http::router& r);
};

std::span<const domain> all();

// Every domain's schema steps, in version order.
std::vector<db::migration> schema_steps();

// Every domain's routes, in the order of the list.
void register_routes(http::router& r);

}  // namespace corvel::domains
