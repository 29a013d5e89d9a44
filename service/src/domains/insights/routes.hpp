#pragma once
#include "http/router.hpp"

namespace corvel::insights {

// GET /api/v1/dashboard/overview, GET /api/v1/analytics/overview, GET /api/v1/search.
void register_routes(http::router& r);

}  // namespace corvel::insights
