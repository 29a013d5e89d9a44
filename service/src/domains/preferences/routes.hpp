#pragma once
#include "http/router.hpp"

namespace corvel::preferences {

// /api/v1/preferences: the signed-in member's own preferences; nobody reaches another's.
void register_routes(http::router& r);

}  // namespace corvel::preferences
