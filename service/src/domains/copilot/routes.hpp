#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "domains/copilot/repository.hpp"
#include "http/router.hpp"

namespace corvel {
struct app;
}

namespace corvel::copilot {

// /api/v1/copilot: readiness, connect, disconnect, config, chat, conversation drafts and
// their resolution, usage.
void register_routes(http::router& r);

nlohmann::json to_json(const draft& d);

// Tells the person who asked for a draft that it is ready. The live event stream delivers
// it as copilot.draft to that person only; until the stream is part of the service there is
// nobody to tell, and the draft's own answer carries it.
void notify_draft(app& a, const std::string& user_id, const draft& d);

}  // namespace corvel::copilot
