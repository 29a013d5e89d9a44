// Each member's own preferences on the real service: defaults before any save, appearance and
// notification channel choices read back as saved, nobody else's touched, refusals that save
// nothing.
#include <gtest/gtest.h>

#include <tuple>

#include "support/calls.hpp"

namespace corvel::testing {
namespace {

// Every request in both tests goes to this one path with no member in it; only the bearer token
// passed with the request decides whose preferences are read or changed.
const std::string preferences = "/api/v1/preferences";

// Returns the body's "field" member, or an empty string when the body has none. A case that names
// no field then fails as a plain mismatch instead of throwing on a missing key.
std::string field_of(const httplib::Result& res) {
  const auto body = body_of(res);
  return body.contains("field") ? body["field"].get<std::string>() : std::string();
}

// Builds one row's channel object from four flags, always with these four keys. For example,
// channels(true, false, false, false) is the state of every default row.
json channels(bool in_app, bool desktop, bool sound, bool email) {
  return {
      {"in_app", in_app}, {"desktop_mock", desktop}, {"sound_mock", sound}, {"email_mock", email}};
}

TEST(Preferences, DefaultsUntilSavedThenEveryChoiceReadsBackForItsOwnerOnly) {
  test_service t;
  const auto agent_token = t.sign_in(agent).access_token;
  const auto viewer_token = t.sign_in(viewer).access_token;  // holds no settings key to manage

  // Before any PATCH the service answers with defaults and a null updated_at. That null is how a
  // caller tells unsaved defaults from a saved row.
  const auto defaults = expect(t, 200, "GET", preferences, agent_token);
  EXPECT_EQ(defaults["theme"], "system");
  EXPECT_EQ(defaults["font_size"], "medium");
  EXPECT_EQ(defaults["compact_mode"], false);
  EXPECT_EQ(defaults["default_landing_page"], "/app/dashboard");
  EXPECT_TRUE(defaults["updated_at"].is_null());
  std::vector<std::string> events;
  // Every default row must carry a non-empty label and only in_app switched on. The event names
  // are collected and compared as one list, so a reordered, added or dropped event fails the test.
  for (const auto& row : defaults["notification_preferences"]) {
    events.push_back(row["event"]);
    EXPECT_FALSE(row["label"].get<std::string>().empty());
    EXPECT_EQ(row["channels"], channels(true, false, false, false));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"conversation_assigned", "conversation_message",
                                              "ticket_assigned", "task_due", "order_paid",
                                              "broadcast_finished"}));

  // The table sends its rows whole, as it holds them (labels included).
  auto rows = defaults["notification_preferences"];
  // The indexes follow the event order checked above: 0 is conversation_assigned, 3 is task_due
  // and 5 is broadcast_finished. Row 5 switches every channel off, and that must still be saved
  // and read back.
  rows[0]["channels"] = channels(false, true, true, true);
  rows[3]["channels"] = channels(true, true, false, true);
  rows[5]["channels"] = channels(false, false, false, false);
  const auto saved = expect(t, 200, "PATCH", preferences, agent_token,
                            {{"theme", "dark"},
                             {"font_size", "large"},
                             {"compact_mode", true},
                             {"reduce_motion", true},
                             {"sidebar_collapsed", true},
                             {"default_landing_page", "/app/inbox"},
                             {"email_notifications", true},
                             {"notification_preferences", rows}});
  // The echoed rows must equal the sent rows whole, labels and order included.
  EXPECT_EQ(saved["notification_preferences"], rows);
  EXPECT_EQ(saved["theme"], "dark");
  EXPECT_FALSE(saved["updated_at"].is_null());
  // A fresh GET must equal the PATCH answer exactly, updated_at included, so the PATCH answer is
  // what was stored.
  EXPECT_EQ(expect(t, 200, "GET", preferences, agent_token), saved);

  // A later change of one field keeps the rest; a list naming one event keeps the others.
  const auto lighter =
      expect(t, 200, "PATCH", preferences, agent_token,
             {{"theme", "light"},
              {"notification_preferences",
               {{{"event", "order_paid"}, {"channels", channels(false, false, true, false)}}}}});
  // Only index 4 (order_paid) changes. Rows 0, 3 and 5 keep what the first PATCH saved, which
  // shows that a short list is merged by event name rather than replacing the table.
  auto expected = rows;
  expected[4]["channels"] = channels(false, false, true, false);
  EXPECT_EQ(lighter["notification_preferences"], expected);
  // font_size was not sent in this PATCH, so it keeps "large" from the first save.
  EXPECT_EQ(lighter["font_size"], "large");

  // Someone else's preferences did not move, and a viewer may change their own.
  auto viewer_prefs = expect(t, 200, "GET", preferences, viewer_token);
  // The viewer's rows still equal the agent's original defaults, so the agent's saves were stored
  // for that member alone.
  EXPECT_EQ(viewer_prefs["notification_preferences"], defaults["notification_preferences"]);
  EXPECT_EQ(viewer_prefs["theme"], "system");
  EXPECT_EQ(
      expect(t, 200, "PATCH", preferences, viewer_token, {{"font_size", "small"}})["font_size"],
      "small");
  // The viewer's change to "small" must not reach the agent, who keeps "large".
  EXPECT_EQ(expect(t, 200, "GET", preferences, agent_token)["font_size"], "large");

  // Another organization's people start from their defaults; no call names a member.
  const auto other = register_other(t);
  EXPECT_EQ(expect(t, 200, "GET", preferences, other.access_token)["theme"], "system");
  // A membership_id in the body is refused as a field error rather than ignored. No body can
  // therefore aim a save at another member.
  const auto aimed = call(t, "PATCH", preferences, viewer_token,
                          {{"membership_id", saved["membership_id"]}, {"theme", "dark"}});
  EXPECT_EQ(aimed->status, 422);
  EXPECT_EQ(field_of(aimed), "membership_id");
  // An empty token is refused with 401.
  EXPECT_EQ(call(t, "GET", preferences, "")->status, 401);
}

// Each refusal must be a 422 that names both the field and the exact message. A single GET after
// the loop is compared with the state before it, so a partial save in any case fails the test.
TEST(Preferences, RefusedChoicesNameTheFieldAndSaveNothing) {
  test_service t;
  const auto token = t.sign_in(agent).access_token;
  // Saving a theme first gives the baseline a non-default value and a non-null updated_at, so a
  // reset to defaults would also show as a difference.
  expect(t, 200, "PATCH", preferences, token, {{"theme", "dark"}});
  const auto before = expect(t, 200, "GET", preferences, token);
  auto row = [](json event, json flags) { return json{{"event", event}, {"channels", flags}}; };
  // The same message covers a row that lacks a channel and a row whose channel is not a boolean,
  // as the two cases that use it show.
  const std::string every_flag =
      "Set each channel of task_due (in_app, desktop_mock, sound_mock, email_mock) to true or "
      "false.";
  // Each tuple holds the body, the expected field and the expected detail. A null theme is refused
  // just like an unknown one, and a key that is not a preference (timezone) is refused rather than
  // dropped.
  const std::vector<std::tuple<json, std::string, std::string>> refused{
      {{{"theme", "blue"}}, "theme", "Choose a theme: system, light or dark."},
      {{{"theme", nullptr}}, "theme", "Choose a theme: system, light or dark."},
      {{{"font_size", "huge"}}, "font_size", "Choose a text size: small, medium or large."},
      {{{"compact_mode", "yes"}}, "compact_mode", "compact_mode must be true or false."},
      {{{"default_landing_page", "/app/settings"}},
       "default_landing_page",
       "Choose a landing page: Dashboard, Inbox, Customers or Tickets."},
      {{{"timezone", "UTC"}}, "timezone", "timezone is not a preference that can be changed."},
      {{{"notification_preferences", {row("payment_failed", channels(true, true, true, true))}}},
       "notification_preferences",
       "Unknown notification event: payment_failed."},
      {{{"notification_preferences",
         {row("task_due", channels(true, true, true, true)),
          row("task_due", channels(false, false, false, false))}}},
       "notification_preferences",
       "task_due is listed twice."},
      {{{"notification_preferences",
         {row("task_due", {{"in_app", true},
                           {"desktop_mock", true},
                           {"sound_mock", true},
                           {"email_mock", true},
                           {"sms_mock", true}})}}},
       "notification_preferences",
       "Unknown notification channel: sms_mock."},
      {{{"notification_preferences",
         {row("task_due", {{"in_app", true}, {"desktop_mock", true}, {"sound_mock", true}})}}},
       "notification_preferences",
       every_flag},
      {{{"notification_preferences",
         {row("task_due", {{"in_app", "on"},
                           {"desktop_mock", true},
                           {"sound_mock", true},
                           {"email_mock", true}})}}},
       "notification_preferences",
       every_flag},
      // A good row before a bad one is not saved either, nor a good field beside it.
      {{{"font_size", "small"},
        {"notification_preferences",
         {row("order_paid", channels(false, true, true, true)),
          row("order_cancelled", channels(true, true, true, true))}}},
       "notification_preferences",
       "Unknown notification event: order_cancelled."},
  };
  // Each expectation streams body.dump(), so a failure shows which case broke.
  for (const auto& [body, field, detail] : refused) {
    const auto res = call(t, "PATCH", preferences, token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    EXPECT_EQ(field_of(res), field) << body.dump();
    EXPECT_EQ(detail_of(res), detail) << body.dump();
  }
  // Comparing the whole body here also proves that updated_at did not move, so none of the refused
  // bodies reached storage.
  EXPECT_EQ(expect(t, 200, "GET", preferences, token), before);
}

}  // namespace
}  // namespace corvel::testing
