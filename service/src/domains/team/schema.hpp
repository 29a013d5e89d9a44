/*
 * Declares the team domain's list of database migrations.
 */
#pragma once
#include <span>

#include "db/migrations.hpp"

namespace corvel::team {
std::span<const db::migration> schema();
}
