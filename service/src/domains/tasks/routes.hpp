#pragma once
#include <nlohmann/json.hpp>

#include "domains/tasks/repository.hpp"
#include "http/router.hpp"

namespace corvel::tasks {

// GET/POST /api/v1/tasks, /tasks/{id}/complete, /tasks/{id}/reopen.
void register_routes(http::router& r);

nlohmann::json to_json(const task& t);

}  // namespace corvel::tasks
