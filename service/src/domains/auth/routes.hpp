#pragma once
#include "http/router.hpp"

namespace corvel::accounts {
// Sign-in, refresh, sign-out, the caller's own record, and registration.
void register_routes(http::router& r);
}  // namespace corvel::accounts
