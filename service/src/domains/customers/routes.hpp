#pragma once
#include <nlohmann/json.hpp>

#include "domains/customers/repository.hpp"
#include "http/router.hpp"

namespace corvel::customers {

// GET/POST /api/v1/customers, /customers/{id} (GET, PATCH), archive, restore, notes; GET /tags.
void register_routes(http::router& r);

// The wire shape of a customer, as every answer carries it.
nlohmann::json to_json(const customer& c);

}  // namespace corvel::customers
