#pragma once
#include <nlohmann/json.hpp>

#include "domains/team/repository.hpp"
#include "http/router.hpp"

namespace corvel::team {
void register_routes(http::router& r);
// The member as the wire has it.
nlohmann::json to_json(const member& m);
}  // namespace corvel::team
