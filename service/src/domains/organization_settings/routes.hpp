#pragma once
#include "http/router.hpp"

namespace corvel::organization_settings {

// /api/v1/organization/settings: read and change the organization's settings.
void register_routes(http::router& r);

}  // namespace corvel::organization_settings
