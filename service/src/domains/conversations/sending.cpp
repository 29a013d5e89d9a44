/*
 * Derives the send mode from the settings and enforces it. Any transport other than cloud is
 * simulated, and cloud sends live only when both live flags are set. check_send_allowed runs the
 * mode check first and then the reply-window check.
 */
#include "domains/conversations/sending.hpp"

#include "http/problem.hpp"
#include "util/clock.hpp"

namespace corvel::conversations {

send_mode mode_of(const settings& s) {
  if (s.whatsapp_provider_transport != "cloud") return send_mode::simulated;
  return s.meta_live_mode && s.meta_allow_live_send ? send_mode::live : send_mode::disabled;
}

const char* name_of(send_mode mode) {
  switch (mode) {
    case send_mode::simulated:
      return "simulated";
    case send_mode::live:
      return "live";
    case send_mode::disabled:
      break;
  }
  return "disabled";
}

void check_sending_enabled(const settings& s) {
  if (mode_of(s) == send_mode::disabled)
    throw http::conflict(s.meta_live_mode ? "Live sending is disabled (META_ALLOW_LIVE_SEND=false)."
                                          : "Live sending is disabled (META_LIVE_MODE=false).");
}

void check_send_allowed(const settings& s, const conversation& c, std::int64_t now_ms) {
  check_sending_enabled(s);
  // A conversation with no window_expires_at, or one that parse_instant cannot read, counts as
  // closed, as does a now_ms exactly at the expiry instant.
  const auto closes = c.window_expires_at ? parse_instant(*c.window_expires_at) : std::nullopt;
  if (!closes || now_ms >= *closes)
    throw http::api_error(422,
                          "The 24-hour reply window is closed. Reply with an approved template.");
}

}  // namespace corvel::conversations
