#pragma once
#include "http/router.hpp"

namespace corvel::team {
void register_routes(http::router& r);
}
