#pragma once
#include "http/router.hpp"

namespace corvel::automations {

// GET/POST /api/v1/automations, /automations/{id}/status, /dry-run, /executions, DELETE.
void register_routes(http::router& r);

}  // namespace corvel::automations
