#pragma once
#include <span>

#include "db/migrations.hpp"

namespace corvel::tasks {

// The numbered schema steps of this domain.
std::span<const db::migration> schema();

}  // namespace corvel::tasks
