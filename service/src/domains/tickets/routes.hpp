#pragma once
#include <nlohmann/json.hpp>

#include "domains/tickets/repository.hpp"
#include "http/router.hpp"

namespace corvel::tickets {

// GET/POST /api/v1/tickets, /tickets/{id} (GET, PATCH), assign, status, notes.
void register_routes(http::router& r);

// The wire shape of a ticket: the full record, or a list row (no description, notes or
// timeline).
nlohmann::json to_json(const ticket& t, bool full = true);

}  // namespace corvel::tickets
