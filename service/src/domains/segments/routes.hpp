#pragma once
#include "http/router.hpp"

namespace corvel::segments {

// GET/POST /api/v1/segments, POST /segments/estimate, PATCH/DELETE /segments/{id}.
void register_routes(http::router& r);

}  // namespace corvel::segments
