#pragma once
// A customer writing in, as the provider's webhook would deliver it: the demo route and the
// demo's chatter both come through here, so the inbox sees them the same way.
#include <optional>
#include <string>

#include "domains/conversations/repository.hpp"

namespace corvel {
struct app;
}

namespace corvel::conversations {

struct inbound {
  std::string message_type = "text";  // text or interactive
  std::string body;
  std::optional<std::string> interactive_type, interactive_reply_id, interactive_title,
      interactive_description;
  // The provider's id of a message that really came through WhatsApp (none for the demo's).
  // A message whose id is already stored is not stored again.
  std::optional<std::string> provider_message_id;
};

// Stores the message in the customer's latest conversation (a new one when there is none),
// counts it unread and announces it. A redelivered provider message answers the one stored
// the first time, and nothing is announced. Throws http::not_found for a customer of no such
// organization.
message receive(app& a, const std::string& organization_id, const std::string& customer_id,
                const inbound& in);

}  // namespace corvel::conversations
