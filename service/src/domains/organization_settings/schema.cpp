/*
 * Declares this domain's single schema step, numbered 17, which creates organization_settings and
 * member_preferences. The step also inserts a settings row for every organization that exists when
 * it runs, copying their currency and time zone and using created_at as updated_at. A trigger then
 * adds a row for each organization inserted later, so the settings repository can expect one row
 * per organization. Member preferences get no rows here: a row appears on a member's first save,
 * and until then find_or_defaults answers the record's defaults. The theme and font_size CHECKs
 * list the same choices the preferences routes accept.
 */
#include "domains/organization_settings/schema.hpp"

#include <array>

namespace corvel::organization_settings {
namespace {

// Each step keeps its number and text once it has shipped: databases out there recorded it.
// A change is a new step with the next free number of the whole service.
constexpr std::array steps{
    db::migration{17, "organization settings and each member's preferences", R"sql(
-- One row per organization, made with the organization itself (the trigger below), so a read
-- never has to invent defaults. The name and slug stay on organizations; currency and time
-- zone are copied back there on every save, so both places agree.
CREATE TABLE organization_settings (
  organization_id                  TEXT PRIMARY KEY REFERENCES organizations(id) ON DELETE CASCADE,
  support_email                    TEXT NOT NULL DEFAULT '',
  support_phone                    TEXT NOT NULL DEFAULT '',
  country                          TEXT NOT NULL DEFAULT '',
  currency                         TEXT NOT NULL DEFAULT 'KES',
  timezone                         TEXT NOT NULL DEFAULT 'Africa/Nairobi',
  locale                           TEXT NOT NULL DEFAULT 'en-KE',
  date_format                      TEXT NOT NULL DEFAULT 'DD/MM/YYYY'
                                   CHECK (date_format IN ('DD/MM/YYYY', 'MM/DD/YYYY', 'YYYY-MM-DD')),
  time_format                      TEXT NOT NULL DEFAULT '24h' CHECK (time_format IN ('24h', '12h')),
  week_starts_on                   TEXT NOT NULL DEFAULT 'monday'
                                   CHECK (week_starts_on IN ('monday', 'sunday')),
  -- The seven days Monday to Sunday as a JSON list of {day, enabled, open_time, close_time}.
  business_hours                   TEXT NOT NULL DEFAULT '[
    {"day":"monday","enabled":true,"open_time":"08:00","close_time":"17:00"},
    {"day":"tuesday","enabled":true,"open_time":"08:00","close_time":"17:00"},
    {"day":"wednesday","enabled":true,"open_time":"08:00","close_time":"17:00"},
    {"day":"thursday","enabled":true,"open_time":"08:00","close_time":"17:00"},
    {"day":"friday","enabled":true,"open_time":"08:00","close_time":"17:00"},
    {"day":"saturday","enabled":false,"open_time":"09:00","close_time":"13:00"},
    {"day":"sunday","enabled":false,"open_time":"09:00","close_time":"13:00"}]',
  customer_archive_behavior        TEXT NOT NULL DEFAULT 'hide'
                                   CHECK (customer_archive_behavior IN ('hide', 'show')),
  auto_assign                      INTEGER NOT NULL DEFAULT 0,
  default_conversation_status      TEXT NOT NULL DEFAULT 'open'
                                   CHECK (default_conversation_status IN ('open', 'pending')),
  allow_ticket_creation_from_inbox INTEGER NOT NULL DEFAULT 1,
  allow_broadcasts                 INTEGER NOT NULL DEFAULT 1,
  default_ticket_priority          TEXT NOT NULL DEFAULT 'normal'
                                   CHECK (default_ticket_priority IN ('low', 'normal', 'high', 'urgent')),
  default_ticket_category          TEXT NOT NULL DEFAULT 'general',
  sla_hours                        INTEGER NOT NULL DEFAULT 24 CHECK (sla_hours BETWEEN 1 AND 168),
  first_response_minutes           INTEGER NOT NULL DEFAULT 60
                                   CHECK (first_response_minutes BETWEEN 1 AND 1440),
  require_notes_on_close           INTEGER NOT NULL DEFAULT 0,
  version                          INTEGER NOT NULL DEFAULT 1,
  updated_at                       TEXT NOT NULL
);

INSERT INTO organization_settings (organization_id, currency, timezone, updated_at)
  SELECT id, currency, timezone, created_at FROM organizations;

CREATE TRIGGER organization_settings_for_new_organization AFTER INSERT ON organizations
BEGIN
  INSERT INTO organization_settings (organization_id, currency, timezone, updated_at)
    VALUES (NEW.id, NEW.currency, NEW.timezone, NEW.created_at);
END;

-- Each member's own appearance and notification choices, per membership: the notification
-- events are this organization's. No row until the member first saves: reads answer defaults.
CREATE TABLE member_preferences (
  membership_id        TEXT PRIMARY KEY REFERENCES memberships(id) ON DELETE CASCADE,
  organization_id      TEXT NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  theme                TEXT NOT NULL CHECK (theme IN ('system', 'light', 'dark')),
  font_size            TEXT NOT NULL CHECK (font_size IN ('small', 'medium', 'large')),
  compact_mode         INTEGER NOT NULL,
  reduce_motion        INTEGER NOT NULL,
  sidebar_collapsed    INTEGER NOT NULL,
  default_landing_page TEXT NOT NULL,
  email_notifications  INTEGER NOT NULL,
  -- {event: {channel: bool}}; events missing here read as their defaults.
  notification_channels TEXT NOT NULL DEFAULT '{}',
  updated_at           TEXT NOT NULL
);
)sql"},
};

}  // namespace

// Returns a span over the file-scope constexpr array, so the span stays valid for the program's
// whole life and costs no copy. It holds one element, migration 17. Both tables declare ON DELETE
// CASCADE toward their parent rows, and business_hours is stored as JSON text whose default is the
// seven days from Monday to Sunday. Any later change has to be a new element appended with a new
// number. The text of step 17 must stay as it is.
std::span<const db::migration> schema() { return steps; }

}  // namespace corvel::organization_settings
