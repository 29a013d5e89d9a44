#pragma once
// Live sends: an outgoing message handed to the organization's active connection through the
// transport, with the provider's message id kept on it so delivery statuses find it.
#include "domains/conversations/repository.hpp"

namespace corvel {
struct app;
}

namespace corvel::whatsapp {

// Sends the stored, queued message and records the outcome on it: "sent" with the provider's
// message id, or "failed" with the reason. Never throws for a provider refusal.
void hand_over(app& a, conversations::message& m);

}  // namespace corvel::whatsapp
