// Organization settings on the real service: the values a workspace starts with, the settings
// screens' rules enforced by the service (a refused change changes nothing), each field behind
// the key of the section that edits it, versions, and the audit event naming what changed.
#include <gtest/gtest.h>

#include <tuple>

#include "support/calls.hpp"

namespace corvel::testing {
namespace {

// The one settings resource: GET reads it and PATCH changes part of it.
const std::string settings = "/api/v1/organization/settings";

// The field an error answer names, or an empty string when the body has none, as in a refusal
// before any field is looked at.
std::string field_of(const httplib::Result& res) {
  const auto body = body_of(res);
  return body.contains("field") ? body["field"].get<std::string>() : std::string();
}

// The seven days with Monday to Friday 08:00–17:00 open, then each change applied.
json week(std::initializer_list<std::tuple<int, bool, std::string, std::string>> changes = {}) {
  // Index 0 is Monday and 6 is Sunday; the change tuples use these indexes.
  const std::vector<std::string> days{"monday", "tuesday",  "wednesday", "thursday",
                                      "friday", "saturday", "sunday"};
  auto list = json::array();
  for (std::size_t i = 0; i < days.size(); ++i)
    list.push_back(
        {{"day", days[i]}, {"enabled", i < 5}, {"open_time", "08:00"}, {"close_time", "17:00"}});
  // A change replaces the day's whole entry. For example, {5, false, "09:00", "13:00"} makes
  // Saturday closed with those times.
  for (const auto& [at, enabled, open, close] : changes)
    list[static_cast<std::size_t>(at)] = {{"day", days[static_cast<std::size_t>(at)]},
                                          {"enabled", enabled},
                                          {"open_time", open},
                                          {"close_time", close}};
  return list;
}

// A newly registered organization gets default settings at version 1, the demo organization has
// its own, and a change by one leaves the other's record as it was.
TEST(OrganizationSettings, AWorkspaceStartsWithDefaultsAndTheDemoWithItsOwnValues) {
  test_service t;
  const auto other = register_other(t);
  const auto fresh = expect(t, 200, "GET", settings, other.access_token);
  EXPECT_EQ(fresh["organization_name"], "Pwani Crafts");
  EXPECT_EQ(fresh["currency"], "KES");
  EXPECT_EQ(fresh["timezone"], "Africa/Nairobi");
  EXPECT_EQ(fresh["locale"], "en-KE");
  EXPECT_EQ(fresh["week_starts_on"], "monday");
  EXPECT_EQ(fresh["default_ticket_priority"], "normal");
  EXPECT_EQ(fresh["sla_hours"], 24);
  EXPECT_EQ(fresh["first_response_minutes"], 60);
  EXPECT_EQ(fresh["support_email"], "");
  // By default the weekend is closed yet keeps 09:00–13:00 as its times.
  EXPECT_EQ(fresh["business_hours"],
            week({{5, false, "09:00", "13:00"}, {6, false, "09:00", "13:00"}}));
  EXPECT_EQ(fresh["version"], 1);

  const auto owner_token = t.sign_in(owner).access_token;
  const auto demo = expect(t, 200, "GET", settings, owner_token);
  EXPECT_EQ(demo["organization_name"], "Savanna Home & Living");
  EXPECT_EQ(demo["workspace_name"], "savanna-home");
  EXPECT_EQ(demo["timezone"], "Africa/Nairobi");
  EXPECT_EQ(demo["country"], "Kenya");
  EXPECT_NE(demo["support_email"], "");
  EXPECT_TRUE(demo["business_hours"][0]["enabled"]);
  EXPECT_FALSE(demo["business_hours"][6]["enabled"]);

  // Each organization changes only its own record.
  expect(t, 200, "PATCH", settings, other.access_token, {{"currency", "TZS"}});
  // The whole demo record, version included, is unchanged by the other organization's PATCH.
  EXPECT_EQ(expect(t, 200, "GET", settings, owner_token), demo);
}

// Every refused change is a 422 naming the field and saying why. Afterwards the record and the
// audit table are exactly as before.
TEST(OrganizationSettings, RefusedValuesNameTheFieldAndChangeNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto before = expect(t, 200, "GET", settings, token);
  const auto events_before = t.count("audit_events");
  // Appended after the day's name.
  const std::string not_a_time =
      " has an opening or closing time that is not a time such as 09:00.";
  const std::string list_days = "Business hours must list each day from Monday to Sunday once.";
  auto without_sunday = week();
  // Removes Sunday, leaving six days. The next case lists Monday twice and no Sunday, and the one
  // after lacks Wednesday's enabled flag.
  without_sunday.erase(std::size_t{6});
  auto monday_twice = week();
  monday_twice[6]["day"] = "monday";
  auto no_enabled_flag = week();
  no_enabled_flag[2].erase("enabled");
  // Worked cases: 121 characters is one past the 120 limit. Time zones must match in case. A
  // closed Sunday's times are still checked for form. Equal open and close times count as closing
  // before opening, and Thursday is named before Saturday. sla_hours refuses a fraction and a
  // quoted number. In the mixed case, sla_hours 500 is also out of range, yet currency is the
  // field named.
  const std::vector<std::tuple<json, std::string, std::string>> refused{
      {{{"organization_name", "   "}}, "organization_name", "Organization name is required."},
      {{{"organization_name", std::string(121, 'a')}},
       "organization_name",
       "Organization name must be at most 120 characters."},
      {{{"support_email", "help at savanna"}},
       "support_email",
       "Enter a valid support email address."},
      {{{"support_phone", "call us"}},
       "support_phone",
       "Enter a valid support phone number, such as +254 700 000 000."},
      {{{"support_phone", "+254 7"}},
       "support_phone",
       "Enter a valid support phone number, such as +254 700 000 000."},
      {{{"currency", "KESH"}}, "currency", "Currency must be a three-letter code such as KES."},
      {{{"currency", "K3S"}}, "currency", "Currency must be a three-letter code such as KES."},
      {{{"timezone", "Mars/Olympus_Mons"}},
       "timezone",
       "Choose a valid time zone such as Africa/Nairobi."},
      {{{"timezone", "../../etc/passwd"}},
       "timezone",
       "Choose a valid time zone such as Africa/Nairobi."},
      {{{"timezone", "africa/nairobi"}},
       "timezone",
       "Choose a valid time zone such as Africa/Nairobi."},
      {{{"locale", "en_KE"}}, "locale", "Locale must be a code such as en or en-KE."},
      {{{"locale", "EN"}}, "locale", "Locale must be a code such as en or en-KE."},
      {{{"date_format", "D/M/Y"}},
       "date_format",
       "Choose a date format: DD/MM/YYYY, MM/DD/YYYY or YYYY-MM-DD."},
      {{{"week_starts_on", "saturday"}}, "week_starts_on", "The week starts on monday or sunday."},
      // Business hours: the screen's two rules, in its order, and the list's shape.
      {{{"business_hours", week({{0, true, "17:00", "09:00"}})}},
       "business_hours",
       "Monday closes before it opens."},
      {{{"business_hours", week({{3, true, "10:00", "10:00"}, {5, true, "12:00", "11:00"}})}},
       "business_hours",
       "Thursday closes before it opens."},
      {{{"business_hours", week({{0, false, "08:00", "17:00"},
                                 {1, false, "08:00", "17:00"},
                                 {2, false, "08:00", "17:00"},
                                 {3, false, "08:00", "17:00"},
                                 {4, false, "08:00", "17:00"}})}},
       "business_hours",
       "Enable at least one open day before saving business hours."},
      {{{"business_hours", week({{1, true, "9:00", "17:00"}})}},
       "business_hours",
       "Tuesday" + not_a_time},
      {{{"business_hours", week({{6, false, "24:00", "25:00"}})}},
       "business_hours",
       "Sunday" + not_a_time},
      {{{"business_hours", week({{4, true, "08:00", "17:60"}})}},
       "business_hours",
       "Friday" + not_a_time},
      {{{"business_hours", without_sunday}}, "business_hours", list_days},
      {{{"business_hours", monday_twice}}, "business_hours", list_days},
      {{{"business_hours", no_enabled_flag}}, "business_hours", list_days},
      {{{"business_hours", "monday-friday"}}, "business_hours", list_days},
      {{{"customer_archive_behavior", "delete"}},
       "customer_archive_behavior",
       "Archived customers are either hidden (hide) or shown (show)."},
      {{{"auto_assign", "yes"}}, "auto_assign", "auto_assign must be true or false."},
      {{{"default_conversation_status", "closed"}},
       "default_conversation_status",
       "New conversations start open or pending."},
      // The default priority a form never offered is refused like any other word.
      {{{"default_ticket_priority", "medium"}},
       "default_ticket_priority",
       "Choose a ticket priority: low, normal, high or urgent."},
      {{{"default_ticket_category", ""}},
       "default_ticket_category",
       "Default ticket category is required."},
      {{{"sla_hours", 0}}, "sla_hours", "SLA warning window must be between 1 and 168 hours."},
      {{{"sla_hours", 169}}, "sla_hours", "SLA warning window must be between 1 and 168 hours."},
      {{{"sla_hours", 1.5}}, "sla_hours", "SLA warning window must be between 1 and 168 hours."},
      {{{"sla_hours", "24"}}, "sla_hours", "SLA warning window must be between 1 and 168 hours."},
      {{{"first_response_minutes", 0}},
       "first_response_minutes",
       "First response target must be between 1 and 1440 minutes."},
      {{{"first_response_minutes", 1441}},
       "first_response_minutes",
       "First response target must be between 1 and 1440 minutes."},
      {{{"require_notes_on_close", nullptr}},
       "require_notes_on_close",
       "require_notes_on_close must be true or false."},
      {{{"support_email", nullptr}}, "support_email", "Enter a valid support email address."},
      // Fields without a wire field, and anything unknown, are not silently dropped.
      {{{"workspace_name", "savanna"}},
       "workspace_name",
       "workspace_name is not a setting that can be changed."},
      {{{"default_order_status", "pending"}},
       "default_order_status",
       "default_order_status is not a setting that can be changed."},
      // A valid change beside a refused one is not saved either; the first in field order
      // is the one reported.
      {{{"country", "Tanzania"}, {"sla_hours", 500}, {"currency", "TZS1"}},
       "currency",
       "Currency must be a three-letter code such as KES."},
      {{{"support_phone", "+255 22 211 0000"},
        {"business_hours", week({{2, true, "18:00", "08:00"}})}},
       "business_hours",
       "Wednesday closes before it opens."},
  };
  // Each case is sent alone, and its body is printed when a check fails.
  for (const auto& [body, field, detail] : refused) {
    const auto res = call(t, "PATCH", settings, token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    EXPECT_EQ(field_of(res), field) << body.dump();
    EXPECT_EQ(detail_of(res), detail) << body.dump();
  }
  // Nothing was saved by any refused case, and no audit event was written.
  EXPECT_EQ(expect(t, 200, "GET", settings, token), before);
  EXPECT_EQ(t.count("audit_events"), events_before);
}

// Accepted input comes back in its stored form. Name, email and category are trimmed, and currency
// is uppercased. Other values, including an empty country and a phone written with brackets and a
// dash, come back exactly as sent.
TEST(OrganizationSettings, AcceptedValuesAreStoredAsTheyWillBeShown) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // A closed day keeps its times whatever they are; the limits of each range are allowed.
  const auto hours = week({{5, true, "09:00", "13:30"}, {6, false, "18:00", "06:00"}});
  const json change{{"organization_name", "  Savanna Home  "},
                    {"support_email", " help@savannahome.co.ke "},
                    {"support_phone", "(0711) 204-880"},
                    {"country", ""},
                    {"currency", "usd"},
                    {"timezone", "America/Argentina/Buenos_Aires"},
                    {"locale", "sw"},
                    {"date_format", "YYYY-MM-DD"},
                    {"time_format", "12h"},
                    {"week_starts_on", "sunday"},
                    {"business_hours", hours},
                    {"customer_archive_behavior", "show"},
                    {"auto_assign", true},
                    {"default_conversation_status", "pending"},
                    {"allow_ticket_creation_from_inbox", false},
                    {"allow_broadcasts", false},
                    {"default_ticket_priority", "urgent"},
                    {"default_ticket_category", " billing "},
                    {"sla_hours", 168},
                    {"first_response_minutes", 1},
                    {"require_notes_on_close", true}};
  const auto answer = expect(t, 200, "PATCH", settings, token, change);
  // What each sent value should read back as, after trimming and uppercasing.
  auto stored = change;
  stored["organization_name"] = "Savanna Home";
  stored["support_email"] = "help@savannahome.co.ke";
  stored["currency"] = "USD";
  stored["default_ticket_category"] = "billing";
  // Every sent field is checked, so a field dropped from the answer fails by name.
  for (const auto& [field, value] : stored.items()) EXPECT_EQ(answer[field], value) << field;
  // A later read matches the PATCH answer, version included.
  EXPECT_EQ(expect(t, 200, "GET", settings, token), answer);
  // The saved name is the organization's name everywhere.
  EXPECT_EQ(expect(t, 200, "GET", "/api/v1/auth/me", token)["organization_name"], "Savanna Home");

  // The other ends of the ranges, and clearing the support address.
  const auto again = expect(t, 200, "PATCH", settings, token,
                            {{"sla_hours", 1},
                             {"first_response_minutes", 1440},
                             {"support_email", ""},
                             {"timezone", "UTC"},
                             {"locale", "en-KE"}});
  EXPECT_EQ(again["sla_hours"], 1);
  EXPECT_EQ(again["first_response_minutes"], 1440);
  EXPECT_EQ(again["support_email"], "");
  EXPECT_EQ(again["timezone"], "UTC");
}

// Each field is covered by a section key: settings.manage_general for general fields, and the
// manager's key for workflow fields such as sla_hours and business_hours. One uncovered field
// refuses the whole PATCH with 403 naming that field.
TEST(OrganizationSettings, EachFieldNeedsTheKeyOfTheSectionThatEditsIt) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  const auto manager_token = t.sign_in(manager).access_token;  // workflows, not general
  // A member holding only the view and general keys.
  const auto general =
      member_with(t, {"settings.view", "settings.manage_general"}, "general@savannahome.co.ke");
  const auto viewer_token = t.sign_in(viewer).access_token;
  struct attempt {
    std::string token;
    json body;
    int status;
    std::string field;  // named by a 403
  };
  // The second general-key case shows that a covered locale does not save an uncovered priority.
  const std::vector<attempt> attempts{
      {manager_token, {{"support_email", "x@savannahome.co.ke"}}, 403, "support_email"},
      {manager_token, {{"organization_name", "Mine"}}, 403, "organization_name"},
      // One uncovered field refuses the whole change, the covered one included.
      {manager_token, {{"sla_hours", 12}, {"timezone", "UTC"}}, 403, "timezone"},
      {general.access_token, {{"business_hours", week()}}, 403, "business_hours"},
      {general.access_token,
       {{"locale", "en-GB"}, {"default_ticket_priority", "high"}},
       403,
       "default_ticket_priority"},
      // Neither key: refused at the door.
      {viewer_token, {{"sla_hours", 12}}, 403, ""},
      // The key is checked before the value: a caller without it learns nothing of the rules.
      {manager_token, {{"currency", "not a code"}}, 403, "currency"},
  };
  const auto before = expect(t, 200, "GET", settings, owner_token);
  for (const auto& a : attempts) {
    // When a field is named, the detail must say which permission is missing.
    const auto res = call(t, "PATCH", settings, a.token, a.body);
    EXPECT_EQ(res->status, a.status) << a.body.dump();
    EXPECT_EQ(field_of(res), a.field) << a.body.dump();
    if (!a.field.empty()) {
      EXPECT_EQ(detail_of(res), "You do not have permission to change " + a.field + ".");
    }
  }
  // None of the refused attempts changed anything.
  EXPECT_EQ(expect(t, 200, "GET", settings, owner_token), before);

  // What each key covers goes through.
  EXPECT_EQ(expect(t, 200, "PATCH", settings, manager_token,
                   {{"sla_hours", 12},
                    {"business_hours", week({{5, true, "09:00", "12:00"}})}})["sla_hours"],
            12);
  EXPECT_EQ(
      expect(t, 200, "PATCH", settings, general.access_token, {{"locale", "en-GB"}})["locale"],
      "en-GB");
  // Reading needs settings.view only.
  EXPECT_EQ(call(t, "GET", settings, viewer_token)->status, 200);
  // With no keys at all, even reading is refused.
  const auto nobody = member_with(t, {}, "nobody@savannahome.co.ke");
  EXPECT_EQ(call(t, "GET", settings, nobody.access_token)->status, 403);
}

// A change bumps the version and writes one audit event naming only fields whose values differ. An
// unchanged PATCH bumps nothing, and a stale expected_version is refused with nothing saved.
TEST(OrganizationSettings, AChangeIsVersionedAndAuditedNamingTheFieldsChanged) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto before = expect(t, 200, "GET", settings, token);
  const auto version = before["version"].get<int>();

  // Values equal to the stored ones change nothing: same version, no event.
  const auto same = expect(t, 200, "PATCH", settings, token,
                           {{"currency", before["currency"]}, {"sla_hours", before["sla_hours"]}});
  EXPECT_EQ(same, before);
  EXPECT_TRUE(audit_of(t, token, "organization.settings_updated").empty());

  // currency is sent with its stored value, so only support_phone and sla_hours count as changed.
  const auto after = expect(t, 200, "PATCH", settings, token,
                            {{"expected_version", version},
                             {"sla_hours", 48},
                             {"currency", before["currency"]},
                             {"support_phone", "+254 722 000 111"}});
  EXPECT_EQ(after["version"], version + 1);
  const auto events = audit_of(t, token, "organization.settings_updated");
  ASSERT_EQ(events.size(), 1U);
  const auto& e = events[0];
  // The fields are listed in the service's field order, not the order they were sent in.
  EXPECT_EQ(e["metadata"]["fields"], json({"support_phone", "sla_hours"}));
  EXPECT_EQ(e["entity_type"], "organization_settings");
  EXPECT_EQ(e["summary"],
            "Wanjiru Kamau updated the organization settings: support_phone, sla_hours.");
  ASSERT_EQ(e["changes"].size(), 2U);
  EXPECT_EQ(e["changes"][1]["field"], "sla_hours");
  EXPECT_EQ(e["changes"][1]["after"], 48);

  // A page that read the old version is told to reload, and nothing it sent lands.
  const auto stale =
      call(t, "PATCH", settings, token, {{"expected_version", version}, {"sla_hours", 72}});
  EXPECT_EQ(stale->status, 409);
  EXPECT_EQ(detail_of(stale),
            "This record was modified by another user. Reload the page and try again.");
  // After the conflict the record is still the one the successful change produced, and no second
  // event was logged.
  EXPECT_EQ(expect(t, 200, "GET", settings, token), after);
  EXPECT_EQ(audit_of(t, token, "organization.settings_updated").size(), 1U);
}

}  // namespace
}  // namespace corvel::testing
