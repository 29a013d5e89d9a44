#pragma once
#include <span>

#include "db/migrations.hpp"

namespace corvel::organization_settings {

// The numbered schema steps of this domain (the preferences table comes with them).
std::span<const db::migration> schema();

}  // namespace corvel::organization_settings
