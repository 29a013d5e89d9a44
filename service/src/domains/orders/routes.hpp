#pragma once
#include <nlohmann/json.hpp>

#include "domains/orders/repository.hpp"
#include "http/router.hpp"

namespace corvel::orders {

// GET/POST /api/v1/orders, /orders/{id} (GET, PATCH), status, payment-status,
// fulfillment-status, notes.
void register_routes(http::router& r);

// The wire shape of an order: the full record, or a list row.
nlohmann::json to_json(const order& o, bool full = true);

}  // namespace corvel::orders
