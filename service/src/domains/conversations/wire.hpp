#pragma once
// The JSON shape of conversations and messages: route answers and live events carry the same.
#include <nlohmann/json.hpp>

#include "domains/conversations/repository.hpp"

namespace corvel {
struct app;
}

namespace corvel::conversations {

nlohmann::json to_json(const conversation& c);
// Media carry a signed address made with the app's key and clock.
nlohmann::json to_json(const message& m, const app& a);

}  // namespace corvel::conversations

namespace corvel::conversations {

// Live events of the inbox, published after the change committed. A message event carries
// the message as it is now; a conversation event reads the conversation again, so what the
// reader gets is what a GET would answer.
void announce_message(app& a, const std::string& event_name, const message& m);
void announce_conversation(app& a, db::connection& db, const std::string& organization_id,
                           const std::string& conversation_id);

}  // namespace corvel::conversations
