#pragma once
#include "http/router.hpp"

namespace corvel::events {

// GET /api/v1/events: the caller's live events as Server-Sent Events.
void register_routes(http::router& r);

}  // namespace corvel::events
