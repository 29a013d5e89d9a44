#pragma once
#include <nlohmann/json.hpp>

#include "domains/products/repository.hpp"
#include "http/router.hpp"

namespace corvel::products {

// GET /api/v1/products and /products/{id}.
void register_routes(http::router& r);

// The wire shape of a product.
nlohmann::json to_json(const product& p);

}  // namespace corvel::products
