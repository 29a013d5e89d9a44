#pragma once
#include <span>

#include "db/migrations.hpp"

namespace corvel::whatsapp {

// The numbered schema steps of this domain.
std::span<const db::migration> schema();

}  // namespace corvel::whatsapp
