/*
 * Declares the entry point that installs the role endpoints on a router.
 */
#pragma once
#include "http/router.hpp"

namespace corvel::roles {
void register_routes(http::router& r);
}
