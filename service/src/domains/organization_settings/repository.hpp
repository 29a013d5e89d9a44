#pragma once
// The organization's settings: one row per organization, plus its name and slug, which live
// on the organization itself.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"

namespace corvel::organization_settings {

struct business_day {
  std::string day;  // monday … sunday
  bool enabled = false;
  std::string open_time;   // HH:MM
  std::string close_time;  // HH:MM
  bool operator==(const business_day&) const = default;
};

inline constexpr std::array<const char*, 7> week{"monday", "tuesday",  "wednesday", "thursday",
                                                 "friday", "saturday", "sunday"};

struct settings_record {
  std::string organization_id;
  std::string organization_name;
  std::string workspace_name;  // the slug, fixed at registration
  std::string support_email;
  std::string support_phone;
  std::string country;
  std::string currency;
  std::string timezone;
  std::string locale;
  std::string date_format;
  std::string time_format;
  std::string week_starts_on;
  std::array<business_day, 7> business_hours;  // Monday to Sunday
  std::string customer_archive_behavior;
  bool auto_assign = false;
  std::string default_conversation_status;
  bool allow_ticket_creation_from_inbox = true;
  bool allow_broadcasts = true;
  std::string default_ticket_priority;
  std::string default_ticket_category;
  std::int64_t sla_hours = 24;
  std::int64_t first_response_minutes = 60;
  bool require_notes_on_close = false;
  std::int64_t version = 1;
  std::string updated_at;
};

std::optional<settings_record> find(db::connection& db, const std::string& organization_id);
// Writes every field (the name onto the organization, currency and time zone copied there too).
void save(db::connection& db, const settings_record& s);

}  // namespace corvel::organization_settings
