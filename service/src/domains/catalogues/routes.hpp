#pragma once
#include <nlohmann/json.hpp>

#include "domains/catalogues/repository.hpp"
#include "http/router.hpp"

namespace corvel::catalogues {

// GET/POST /api/v1/catalogues, /catalogues/{id} (GET, PATCH), archive, restore, and the
// membership calls under /catalogues/{id}/products.
void register_routes(http::router& r);

// The wire shape of a catalogue: a single answer with its products, or a list row.
nlohmann::json to_json(const catalogue& c, bool full = true);

}  // namespace corvel::catalogues
