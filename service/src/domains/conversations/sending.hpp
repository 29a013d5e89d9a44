#pragma once
// Whether a message may go to the customer now: the service's send mode (from its settings)
// and WhatsApp's 24-hour reply window. Internal notes never leave the team and are always
// allowed; these rules are for replies, media sends and retries.
#include <cstdint>
#include <string>

#include "domains/conversations/repository.hpp"
#include "settings.hpp"

namespace corvel::conversations {

enum class send_mode {
  simulated,  // the fake transport: the simulated provider, nobody real is reached
  live,       // the cloud transport with both live flags on
  disabled,   // the cloud transport without them: nothing is sent
};

send_mode mode_of(const settings& s);
const char* name_of(send_mode mode);

// Throws the 409 of a service whose settings leave sending disabled.
void check_sending_enabled(const settings& s);
// Throws the refusal for a free-form customer-facing send: 409 when sending is disabled
// (checked first), 422 when the reply window is closed at now_ms. A message from an approved
// template is exempt from the window and checks only the first.
void check_send_allowed(const settings& s, const conversation& c, std::int64_t now_ms);

}  // namespace corvel::conversations
