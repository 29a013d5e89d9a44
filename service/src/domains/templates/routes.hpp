#pragma once
#include <nlohmann/json.hpp>

#include "domains/templates/repository.hpp"
#include "http/router.hpp"

namespace corvel::templates {

// /api/v1/templates: the list, create, update, archive, restore and duplicate.
void register_routes(http::router& r);

// The wire shape of a template.
nlohmann::json to_json(const message_template& t);

}  // namespace corvel::templates
