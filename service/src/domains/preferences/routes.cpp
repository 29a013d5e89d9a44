/*
 * Serves the signed-in member's own preferences, always keyed by the caller's membership and
 * organization and never by a path parameter. A PATCH loads the stored or default record inside a
 * transaction, applies only the members the body names through read_changes, stamps updated_at and
 * saves. Every refusal is a refused_field that names the field, worded in this file's own
 * sentences. in_own_words wraps the body's generic readers, so their 422 refusals are reworded
 * while any other error passes through unchanged. A refusal is thrown before save, so a refused
 * request writes nothing.
 */
#include "domains/preferences/routes.hpp"

#include <algorithm>
#include <set>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/preferences/repository.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"

namespace corvel::preferences {
namespace {

using nlohmann::json;

// Marked noreturn, so it can close a path that would otherwise need a value, as in the catch of
// in_own_words.
[[noreturn]] void refuse(std::string_view field, std::string sentence) {
  throw http::refused_field(std::string(field), std::move(sentence));
}

// Runs a reader of the body; any refusal of the value is told with the given sentence.
template <class Read>
auto in_own_words(std::string_view field, const std::string& sentence, Read&& read) {
  try {
    return read();
  } catch (const http::api_error& e) {
    // Only validation refusals (status 422) are reworded. Any other error is rethrown as it came.
    if (e.get().status != 422) throw;
    refuse(field, sentence);
  }
}

// The eight body members a PATCH may carry. Any other member refuses the whole request.
constexpr std::array<std::string_view, 8> changeable{"theme",
                                                     "font_size",
                                                     "compact_mode",
                                                     "reduce_motion",
                                                     "sidebar_collapsed",
                                                     "default_landing_page",
                                                     "email_notifications",
                                                     "notification_preferences"};

const std::string list_sentence =
    "Send notification_preferences as a list of {event, channels} rows.";

// Each row replaces the flags of one event, and events not listed keep their current flags. A row
// must name a known event only once and give all four channels. For example,
// {"event":"task_due","channels":{"in_app":true,"desktop_mock":false,"sound_mock":false,"email_mock":true}}
// sets task_due to {true,false,false,true}.
void read_notifications(const http::body& body, record& r) {
  const auto rows = in_own_words("notification_preferences", list_sentence,
                                 [&] { return body.objects("notification_preferences"); });
  std::set<std::string> seen;
  for (const auto& row : rows) {
    const auto event = in_own_words("notification_preferences", list_sentence,
                                    [&] { return row.optional_text("event").value_or(""); });
    const bool known = std::any_of(events.begin(), events.end(),
                                   [&](const notification_event& e) { return e.key == event; });
    if (!known) refuse("notification_preferences", "Unknown notification event: " + event + ".");
    // insert reports false for an event already seen, which catches a second row for the same
    // event.
    if (!seen.insert(event).second) refuse("notification_preferences", event + " is listed twice.");
    const auto each_flag = "Set each channel of " + event +
                           " (in_app, desktop_mock, sound_mock, email_mock) to true or false.";
    const auto given =
        in_own_words("notification_preferences", each_flag, [&] { return row.object("channels"); });
    // Unknown channel names are checked before any flag is read, so a misspelt channel is reported
    // by name and not as a missing one.
    for (const auto& channel : given.fields())
      if (std::find(channels.begin(), channels.end(), channel) == channels.end())
        refuse("notification_preferences", "Unknown notification channel: " + channel + ".");
    channel_flags flags{};
    for (std::size_t i = 0; i < channels.size(); ++i) {
      // Each of the four channels must be given. A row that leaves one out is refused instead of
      // falling back to the current value.
      if (!given.given(channels[i])) refuse("notification_preferences", each_flag);
      flags[i] = in_own_words("notification_preferences", each_flag,
                              [&] { return given.flag(channels[i], false); });
    }
    r.notifications[event] = flags;
  }
}

void read_changes(const http::body& body, record& r) {
  // Every member is checked before any field is applied, so an unknown member refuses the request
  // before r changes at all.
  for (const auto& member : body.fields())
    if (std::find(changeable.begin(), changeable.end(), member) == changeable.end())
      refuse(member, member + " is not a preference that can be changed.");

  // An absent member leaves the field as it is. A member that is present but not given is refused
  // with the field's sentence rather than being cleared.
  auto choice = [&](std::string_view field, std::initializer_list<std::string_view> allowed,
                    const std::string& sentence, std::string& into) {
    if (!body.has(field)) return;
    if (!body.given(field)) refuse(field, sentence);
    into = in_own_words(field, sentence, [&] { return body.choice(field, allowed); });
  };
  // Works like choice, except that the sentence is built from the field name, for example
  // "compact_mode must be true or false."
  auto flag = [&](std::string_view field, bool& into) {
    if (!body.has(field)) return;
    const auto sentence = std::string(field) + " must be true or false.";
    if (!body.given(field)) refuse(field, sentence);
    into = in_own_words(field, sentence, [&] { return body.flag(field, false); });
  };
  choice("theme", {"system", "light", "dark"}, "Choose a theme: system, light or dark.", r.theme);
  choice("font_size", {"small", "medium", "large"}, "Choose a text size: small, medium or large.",
         r.font_size);
  flag("compact_mode", r.compact_mode);
  flag("reduce_motion", r.reduce_motion);
  flag("sidebar_collapsed", r.sidebar_collapsed);
  choice("default_landing_page", {"/app/dashboard", "/app/inbox", "/app/customers", "/app/tickets"},
         "Choose a landing page: Dashboard, Inbox, Customers or Tickets.", r.default_landing_page);
  flag("email_notifications", r.email_notifications);
  // Follows the same rule of absent, present-but-not-given, and given as the other fields.
  if (body.has("notification_preferences")) {
    if (!body.given("notification_preferences")) refuse("notification_preferences", list_sentence);
    read_notifications(body, r);
  }
}

// Rows follow the order of `events`, not the map's sorted order. at() needs every event to be
// present, which holds because every record starts from defaults(). The organization id is not
// part of the answer.
json to_json(const record& r) {
  auto rows = json::array();
  for (const auto& e : events) {
    const auto& flags = r.notifications.at(std::string(e.key));
    auto by_channel = json::object();
    for (std::size_t i = 0; i < channels.size(); ++i)
      by_channel[std::string(channels[i])] = flags[i];
    rows.push_back(
        {{"event", std::string(e.key)}, {"label", std::string(e.label)}, {"channels", by_channel}});
  }
  return {{"membership_id", r.membership_id},
          {"theme", r.theme},
          {"font_size", r.font_size},
          {"compact_mode", r.compact_mode},
          {"reduce_motion", r.reduce_motion},
          {"sidebar_collapsed", r.sidebar_collapsed},
          {"default_landing_page", r.default_landing_page},
          {"email_notifications", r.email_notifications},
          {"notification_preferences", rows},
          {"updated_at", r.updated_at ? json(*r.updated_at) : json(nullptr)}};
}

// Writes nothing. A member who never saved gets the defaults, with updated_at as null.
void get_preferences(http::context& ctx) {
  const auto& c = ctx.caller();
  auto db = ctx.app.db.acquire();
  ctx.send(to_json(find_or_defaults(*db, c.organization_id, c.membership_id)));
}

// Personal choices, not a change to the organization: no audit event.
void update_preferences(http::context& ctx) {
  const auto& c = ctx.caller();
  const auto body = ctx.body();
  auto db = ctx.app.db.acquire();
  record r;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // Reading inside the transaction means the record changed and saved is the one stored at that
    // moment.
    r = find_or_defaults(*db, c.organization_id, c.membership_id);
    read_changes(body, r);
    // Stamped on every PATCH, so even {} saves the row and moves updated_at.
    r.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save(*db, r);
    return std::nullopt;
  });
  ctx.send(to_json(r));
}

}  // namespace

// Both routes only need a signed-in caller, because the handlers reach nothing but the caller's
// own membership.
void register_routes(http::router& r) {
  r.get("/api/v1/preferences", http::signed_in(), get_preferences);
  r.patch("/api/v1/preferences", http::signed_in(), update_preferences);
}

}  // namespace corvel::preferences
