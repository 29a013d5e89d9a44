#pragma once
// Each member's own preferences: appearance, and which channels tell them of each event.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"

namespace corvel::preferences {

struct notification_event {
  std::string_view key;
  std::string_view label;
};

// The events the product raises for a person, in the order the table shows them.
inline constexpr std::array<notification_event, 6> events{{
    {"conversation_assigned", "Conversation assigned to me"},
    {"conversation_message", "New message in my conversations"},
    {"ticket_assigned", "Ticket assigned to me"},
    {"task_due", "Task due"},
    {"order_paid", "Order paid"},
    {"broadcast_finished", "Broadcast finished"},
}};

inline constexpr std::array<std::string_view, 4> channels{"in_app", "desktop_mock", "sound_mock",
                                                          "email_mock"};

// One event's flags, in the order of `channels`.
using channel_flags = std::array<bool, 4>;
inline constexpr channel_flags default_flags{true, false, false, false};

struct record {
  std::string membership_id;
  std::string organization_id;
  std::string theme = "system";
  std::string font_size = "medium";
  bool compact_mode = false;
  bool reduce_motion = false;
  bool sidebar_collapsed = false;
  std::string default_landing_page = "/app/dashboard";
  bool email_notifications = false;
  std::map<std::string, channel_flags> notifications;  // by event key; every event present
  std::optional<std::string> updated_at;               // none until first saved
};

// The member's stored preferences, or the defaults when they never saved any.
record find_or_defaults(db::connection& db, const std::string& organization_id,
                        const std::string& membership_id);
void save(db::connection& db, const record& r);

}  // namespace corvel::preferences
