/*
 * Reads and writes a member's preferences row, keyed by membership. find_or_defaults starts from
 * the record's defaults, with every event set to default_flags, and then overlays a stored row
 * when one exists. save upserts the whole record. Notification choices live in the row as a JSON
 * object of {event: {channel: bool}}. notifications_of turns that text into the map on read, and
 * stored_notifications builds it again on write, so the set of events and channels comes from the
 * `events` and `channels` arrays and not from what is stored.
 */
#include "domains/preferences/repository.hpp"

#include <nlohmann/json.hpp>

namespace corvel::preferences {
namespace {

// Builds one entry for each of the six events, each set to default_flags, which turns on in_app
// only.
std::map<std::string, channel_flags> defaults() {
  std::map<std::string, channel_flags> all;
  for (const auto& e : events) all[std::string(e.key)] = default_flags;
  return all;
}

// Stored choices over the defaults: an event added later reads as its default, and a stored
// key no longer offered is dropped.
std::map<std::string, channel_flags> notifications_of(const std::string& stored) {
  auto all = defaults();
  // Parsing is done without exceptions, so stored text that is not valid JSON gives a non-object
  // value and the member simply reads the defaults.
  const auto parsed = nlohmann::json::parse(stored, nullptr, false);
  if (!parsed.is_object()) return all;
  // Walks the known events rather than the stored keys. For example, {"task_due":{"in_app":false}}
  // yields task_due as {false,false,false,false}, and every other event keeps its default.
  for (auto& [event, flags] : all) {
    const auto found = parsed.find(event);
    if (found == parsed.end() || !found->is_object()) continue;
    for (std::size_t i = 0; i < channels.size(); ++i) {
      const auto flag = found->find(std::string(channels[i]));
      // A channel that is missing or not a boolean keeps its default flag.
      if (flag != found->end() && flag->is_boolean()) flags[i] = flag->get<bool>();
    }
  }
  return all;
}

// Writes all four channels of every event, so a saved row always holds the full set. The map
// iterates its keys in sorted order.
std::string stored_notifications(const std::map<std::string, channel_flags>& all) {
  auto out = nlohmann::json::object();
  for (const auto& [event, flags] : all) {
    auto item = nlohmann::json::object();
    for (std::size_t i = 0; i < channels.size(); ++i) item[std::string(channels[i])] = flags[i];
    out[event] = item;
  }
  return out.dump();
}

}  // namespace

// Matching on both ids means a membership's row is answered only within its own organization.
record find_or_defaults(db::connection& db, const std::string& organization_id,
                        const std::string& membership_id) {
  record r;
  r.membership_id = membership_id;
  r.organization_id = organization_id;
  r.notifications = defaults();
  auto st = db.prepare(R"sql(
    SELECT theme, font_size, compact_mode, reduce_motion, sidebar_collapsed, default_landing_page,
           email_notifications, notification_channels, updated_at
    FROM member_preferences WHERE membership_id = ?1 AND organization_id = ?2)sql");
  st.bind_all(membership_id, organization_id);
  // With no row, updated_at stays empty, and the routes answer it as null.
  if (!st.step()) return r;
  r.theme = st.text(0);
  r.font_size = st.text(1);
  r.compact_mode = st.integer(2) != 0;
  r.reduce_motion = st.integer(3) != 0;
  r.sidebar_collapsed = st.integer(4) != 0;
  r.default_landing_page = st.text(5);
  r.email_notifications = st.integer(6) != 0;
  r.notifications = notifications_of(st.text(7));
  r.updated_at = st.text(8);
  return r;
}

// Inserts the row or, if one already exists for this membership_id, updates it. The update leaves
// organization_id as first stored. An empty updated_at is written as an empty string because the
// column is NOT NULL.
void save(db::connection& db, const record& r) {
  db.prepare(R"sql(
    INSERT INTO member_preferences (membership_id, organization_id, theme, font_size, compact_mode,
      reduce_motion, sidebar_collapsed, default_landing_page, email_notifications,
      notification_channels, updated_at)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)
    ON CONFLICT (membership_id) DO UPDATE SET
      theme = excluded.theme, font_size = excluded.font_size,
      compact_mode = excluded.compact_mode, reduce_motion = excluded.reduce_motion,
      sidebar_collapsed = excluded.sidebar_collapsed,
      default_landing_page = excluded.default_landing_page,
      email_notifications = excluded.email_notifications,
      notification_channels = excluded.notification_channels, updated_at = excluded.updated_at)sql")
      .bind_all(r.membership_id, r.organization_id, r.theme, r.font_size, r.compact_mode,
                r.reduce_motion, r.sidebar_collapsed, r.default_landing_page, r.email_notifications,
                stored_notifications(r.notifications), r.updated_at.value_or(""))
      .run();
}

}  // namespace corvel::preferences
