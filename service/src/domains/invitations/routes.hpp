/*
 * Declares the hook that adds the invitation endpoints to a router.
 */
#pragma once
#include "http/router.hpp"

namespace corvel::invitations {
void register_routes(http::router& r);
}
