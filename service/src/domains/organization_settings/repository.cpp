/*
 * Loads and stores an organization's settings, which are split across the organizations row and
 * its organization_settings row. find joins the two and fills a settings_record column by column.
 * save writes the name, currency and time zone to organizations, and every settings column,
 * currency and time zone again, to organization_settings. Business hours are kept as JSON text:
 * stored_hours writes four keys per day, and hours_of reads them back, using a closed 09:00 to
 * 17:00 day for anything missing or unreadable.
 */
#include "domains/organization_settings/repository.hpp"

#include <nlohmann/json.hpp>

namespace corvel::organization_settings {
namespace {

std::array<business_day, 7> hours_of(const std::string& stored) {
  std::array<business_day, 7> days;
  // Defaults are set first, so a day absent from the stored list comes back closed with 09:00 to
  // 17:00.
  for (std::size_t i = 0; i < week.size(); ++i) days[i] = {week[i], false, "09:00", "17:00"};
  // With allow_exceptions set to false, a malformed string yields a discarded value instead of
  // throwing. That value is not an array, so all seven defaults are returned.
  const auto parsed = nlohmann::json::parse(stored, nullptr, false);
  if (!parsed.is_array()) return days;
  for (const auto& item : parsed) {
    if (!item.is_object()) continue;
    // Matching is by day name, so the stored order does not matter and a later entry for the same
    // day overwrites an earlier one. Entries naming no day in week are ignored.
    for (std::size_t i = 0; i < week.size(); ++i)
      if (item.value("day", "") == week[i])
        days[i] = {week[i], item.value("enabled", false), item.value("open_time", "09:00"),
                   item.value("close_time", "17:00")};
  }
  return days;
}

std::string stored_hours(const std::array<business_day, 7>& days) {
  auto list = nlohmann::json::array();
  for (const auto& d : days)
    list.push_back({{"day", d.day},
                    {"enabled", d.enabled},
                    {"open_time", d.open_time},
                    {"close_time", d.close_time}});
  return list.dump();
}

}  // namespace

// No row when the organization does not exist or has no settings row, since the join is inner. The
// column numbers below follow the SELECT list. workspace_name comes from the organization's slug,
// and flags stored as integers are true when non-zero.
std::optional<settings_record> find(db::connection& db, const std::string& organization_id) {
  auto st = db.prepare(R"sql(
    SELECT o.id, o.name, o.slug, s.support_email, s.support_phone, s.country, s.currency,
           s.timezone, s.locale, s.date_format, s.time_format, s.week_starts_on, s.business_hours,
           s.customer_archive_behavior, s.auto_assign, s.default_conversation_status,
           s.allow_ticket_creation_from_inbox, s.allow_broadcasts, s.default_ticket_priority,
           s.default_ticket_category, s.sla_hours, s.first_response_minutes,
           s.require_notes_on_close, s.version, s.updated_at
    FROM organizations o JOIN organization_settings s ON s.organization_id = o.id
    WHERE o.id = ?1)sql");
  st.bind_all(organization_id);
  if (!st.step()) return std::nullopt;
  settings_record s;
  s.organization_id = st.text(0);
  s.organization_name = st.text(1);
  s.workspace_name = st.text(2);
  s.support_email = st.text(3);
  s.support_phone = st.text(4);
  s.country = st.text(5);
  s.currency = st.text(6);
  s.timezone = st.text(7);
  s.locale = st.text(8);
  s.date_format = st.text(9);
  s.time_format = st.text(10);
  s.week_starts_on = st.text(11);
  s.business_hours = hours_of(st.text(12));
  s.customer_archive_behavior = st.text(13);
  s.auto_assign = st.integer(14) != 0;
  s.default_conversation_status = st.text(15);
  s.allow_ticket_creation_from_inbox = st.integer(16) != 0;
  s.allow_broadcasts = st.integer(17) != 0;
  s.default_ticket_priority = st.text(18);
  s.default_ticket_category = st.text(19);
  s.sla_hours = st.integer(20);
  s.first_response_minutes = st.integer(21);
  s.require_notes_on_close = st.integer(22) != 0;
  s.version = st.integer(23);
  s.updated_at = st.text(24);
  return s;
}

// Two UPDATE statements run, with no transaction opened here. version and updated_at are written
// as s carries them, so the caller sets them beforehand.
void save(db::connection& db, const settings_record& s) {
  db.prepare("UPDATE organizations SET name = ?2, currency = ?3, timezone = ?4 WHERE id = ?1")
      .bind_all(s.organization_id, s.organization_name, s.currency, s.timezone)
      .run();
  db.prepare(R"sql(
    UPDATE organization_settings SET
      support_email = ?2, support_phone = ?3, country = ?4, currency = ?5, timezone = ?6,
      locale = ?7, date_format = ?8, time_format = ?9, week_starts_on = ?10,
      business_hours = ?11, customer_archive_behavior = ?12, auto_assign = ?13,
      default_conversation_status = ?14, allow_ticket_creation_from_inbox = ?15,
      allow_broadcasts = ?16, default_ticket_priority = ?17, default_ticket_category = ?18,
      sla_hours = ?19, first_response_minutes = ?20, require_notes_on_close = ?21,
      version = ?22, updated_at = ?23
    WHERE organization_id = ?1)sql")
      .bind_all(s.organization_id, s.support_email, s.support_phone, s.country, s.currency,
                s.timezone, s.locale, s.date_format, s.time_format, s.week_starts_on,
                stored_hours(s.business_hours), s.customer_archive_behavior, s.auto_assign,
                s.default_conversation_status, s.allow_ticket_creation_from_inbox,
                s.allow_broadcasts, s.default_ticket_priority, s.default_ticket_category,
                s.sla_hours, s.first_response_minutes, s.require_notes_on_close, s.version,
                s.updated_at)
      .run();
}

}  // namespace corvel::organization_settings
