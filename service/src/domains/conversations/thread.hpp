#pragma once
// What a new message does to its conversation, shared by the routes and the demo seed.
#include <string>

#include "domains/conversations/repository.hpp"

namespace corvel::conversations {

// The short text a conversation list shows for its latest message.
std::string preview_of(const message& m);

// Applies a new message to the conversation: the preview, the last message time and the
// list order follow customer-facing messages (not internal notes); an incoming message
// counts as unread and reopens a resolved conversation.
void apply_message(conversation& c, const message& m, const std::string& now);

}  // namespace corvel::conversations
