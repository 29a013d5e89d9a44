#pragma once
// Opaque record identifiers: UUID-shaped text. Runtime ids come from the system's CSPRNG;
// the demo seed draws them from its own fixed-seed generator so every seeded database has
// the same ids.
#include <cstdint>
#include <random>
#include <string>

namespace corvel::ids {

std::string random_id();
std::string seeded_id(std::mt19937_64& rng);

}  // namespace corvel::ids
