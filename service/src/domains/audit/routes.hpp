/*
 * Declares the audit domain's route registration.
 */
#pragma once
#include "http/router.hpp"

namespace corvel::audit {
void register_routes(http::router& r);
}
