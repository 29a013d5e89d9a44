#pragma once
#include <span>

#include "db/migrations.hpp"

namespace corvel::insights {

// The numbered schema steps of this domain: the indexes its figures count from.
std::span<const db::migration> schema();

}  // namespace corvel::insights
