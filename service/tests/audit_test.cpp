// The audit trail: what GET /api/v1/audit answers, and that every change writes its event in
// its own transaction, without secrets.
#include "domains/audit/audit.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/test_service.hpp"

namespace corvel::testing {
namespace {

// Signs in anew on each call, and that sign-in writes its own auth.signed_in event, which the
// tests below expect to find first in the list.
json events(test_service& t, const std::string& email = owner) {
  return body_of(t.get("/api/v1/audit", t.sign_in(email).access_token));
}

// Keeps the list's newest-first order, so element 0 is the most recent matching event.
std::vector<json> with_action(const json& list, const std::string& action) {
  std::vector<json> found;
  for (const auto& e : list)
    if (e["action"] == action) found.push_back(e);
  return found;
}

// Reads the organization's id straight from the database by slug, for tests that call
// audit::record directly.
std::string organization_of(test_service& t, const std::string& slug) {
  auto db = t.app().db.acquire();
  auto st = db->prepare("SELECT id FROM organizations WHERE slug = ?1");
  st.bind_all(slug);
  st.step();
  return st.text(0);
}

// Expects at least 25 seeded events, each with the fields the client reads. The created_at values
// are compared as strings, so the newest-first check relies on their text sorting in time order.
TEST(Audit, ListsTheSeededHistoryNewestFirstWithTheClientsFields) {
  test_service t;
  const auto list = events(t);
  ASSERT_GE(list.size(), 25u);
  std::set<std::string> severities;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    for (const char* field : {"id", "actor_display_name", "action", "entity_type", "entity_id",
                              "entity_label", "summary", "severity", "created_at"})
      ASSERT_TRUE(e[field].is_string()) << field << " of " << e.dump();
    EXPECT_TRUE(e["actor_id"].is_string() || e["actor_id"].is_null());
    EXPECT_TRUE(e["changes"].is_array());
    EXPECT_TRUE(e["metadata"].is_object());
    // Each change entry must have all three keys, even where a value is null.
    for (const auto& c : e["changes"])
      EXPECT_TRUE(c.contains("field") && c.contains("before") && c.contains("after"));
    if (i > 0) {
      EXPECT_GE(list[i - 1]["created_at"].get<std::string>(), e["created_at"].get<std::string>());
    }
    severities.insert(e["severity"]);
  }
  EXPECT_EQ(severities, (std::set<std::string>{"info", "warning", "critical"}));
  // The sign-in that fetched the list is the newest event.
  EXPECT_EQ(list[0]["action"], "auth.signed_in");
  EXPECT_EQ(list[0]["actor_display_name"], "Wanjiru Kamau");
}

// viewer and agent lack audit.view and the refusal names it; manager holds it.
TEST(Audit, ReadingTheTrailNeedsAuditView) {
  test_service t;
  for (const auto& email : {viewer, agent}) {
    auto res = t.get("/api/v1/audit", t.sign_in(email).access_token);
    EXPECT_EQ(res->status, 403) << email;
    EXPECT_NE(detail_of(res).find("audit.view"), std::string::npos);
  }
  EXPECT_EQ(t.get("/api/v1/audit", t.sign_in(manager).access_token)->status, 200);
}

TEST(Audit, SignInEventsRecordWhoAndHow) {
  test_service t([](settings& s) { s.login_max_failures = 2; });
  // Two failures lock a real member's address: a warning with no person as actor.
  for (int i = 0; i < 2; ++i)
    t.post_json("/api/v1/auth/login",
                {{"email", agent}, {"password", "wrong"}, {"organization_slug", ""}});
  // Refreshing one cookie twice makes the second call a reuse of a rotated token, which must be
  // refused and logged as critical with no actor.
  const auto reused = t.sign_in(manager);
  ASSERT_EQ(t.refresh(reused.refresh_cookie)->status, 200);
  ASSERT_EQ(t.refresh(reused.refresh_cookie)->status, 401);
  const auto leaving = t.sign_in(administrator);
  // The administrator's only sign-in is this one, so the sign-out-everywhere event must report
  // exactly one sign-in ended.
  ASSERT_EQ(t.post("/api/v1/auth/logout-all", "", leaving.access_token)->status, 204);

  const auto list = events(t);
  const auto locked = with_action(list, "auth.sign_in_locked");
  ASSERT_FALSE(locked.empty());
  EXPECT_EQ(locked[0]["severity"], "warning");
  EXPECT_EQ(locked[0]["entity_label"], "Kiprono Kibet");
  EXPECT_EQ(locked[0]["entity_type"], "team_member");

  const auto reuse = with_action(list, "auth.refresh_token_reused");
  ASSERT_FALSE(reuse.empty());
  EXPECT_EQ(reuse[0]["severity"], "critical");
  EXPECT_EQ(reuse[0]["entity_label"], "Achieng Atieno");
  EXPECT_TRUE(reuse[0]["actor_id"].is_null());

  const auto out = with_action(list, "auth.signed_out_everywhere");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["actor_display_name"], "Otieno Odhiambo");
  EXPECT_EQ(out[0]["metadata"]["sign_ins_ended"], 1);

  // The manager signs in again only to learn their id; at least one recorded sign-in event must
  // carry that id as actor.
  const auto signed_in = with_action(list, "auth.signed_in");
  const auto me = body_of(t.get("/api/v1/auth/me", t.sign_in(manager).access_token));
  EXPECT_TRUE(std::any_of(signed_in.begin(), signed_in.end(),
                          [&](const json& e) { return e["actor_id"] == me["id"]; }));
}

// A registration refused for a taken slug must add no event at all. An accepted one starts a trail
// of exactly one organization.created event, acted by the new user, and the demo trail still holds
// only its own creation event.
TEST(Audit, RegistrationRecordsTheNewWorkspaceInItsOwnTrailOnly) {
  test_service t;
  const auto before = t.count("audit_events");
  auto taken = t.post_json("/api/v1/auth/register", {{"organization_name", "Dup"},
                                                     {"organization_slug", "savanna-home"},
                                                     {"first_name", "A"},
                                                     {"last_name", "B"},
                                                     {"email", "a@b.co"},
                                                     {"password", "12345678"}});
  EXPECT_EQ(taken->status, 409);
  EXPECT_EQ(t.count("audit_events"), before) << "a refused change leaves no event";

  auto res = t.post_json("/api/v1/auth/register", {{"organization_name", "Kisumu Fresh"},
                                                   {"organization_slug", "kisumu-fresh"},
                                                   {"first_name", "Atieno"},
                                                   {"last_name", "Ouma"},
                                                   {"email", "atieno@kisumufresh.co.ke"},
                                                   {"password", "samaki-12"}});
  ASSERT_EQ(res->status, 201);
  auto list = body_of(t.get("/api/v1/audit", body_of(res)["access_token"].get<std::string>()));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["action"], "organization.created");
  EXPECT_EQ(list[0]["actor_id"], body_of(res)["user_id"]);
  EXPECT_EQ(list[0]["entity_label"], "Kisumu Fresh");
  EXPECT_TRUE(with_action(events(t), "organization.created").size() == 1u)
      << "the demo trail holds only its own creation";
}

TEST(Audit, AnEventCommitsAndRollsBackWithItsChange) {
  test_service t;
  const auto organization = organization_of(t, "savanna-home");
  const auto before = t.count("audit_events");
  // Suspends the agent's membership and records the matching event with no actor in one
  // transaction. The transaction is committed only when asked; otherwise it leaves scope without a
  // commit.
  auto change = [&](bool commit) {
    auto db = t.app().db.acquire();
    db::transaction tx(*db);
    db->prepare(
          "UPDATE memberships SET status = 'suspended' WHERE id IN "
          "(SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.email = ?1)")
        .bind_all(agent)
        .run();
    audit::record(tx, t.app().clock.now_ms(),
                  {.organization_id = organization,
                   .by = {},
                   .action = "team_member.suspended",
                   .entity_type = "team_member",
                   .entity_id = "m",
                   .entity_label = "Kiprono Kibet",
                   .summary = "Kiprono Kibet was suspended.",
                   .changes = {{"status", "active", "suspended"}}});
    if (commit) tx.commit();
  };
  // Uncommitted: the count is unchanged and the agent can still sign in, so the update and the
  // event were undone together.
  change(false);
  EXPECT_EQ(t.count("audit_events"), before);
  EXPECT_EQ(
      t.post_json("/api/v1/auth/login", {{"email", agent}, {"password", demo_password}})->status,
      200);
  change(true);
  // Committed: the sign-in above added one event and the suspension another, and the suspended
  // agent is now refused with 403.
  EXPECT_EQ(t.count("audit_events"), before + 2);  // the sign-in and the suspension
  EXPECT_EQ(
      t.post_json("/api/v1/auth/login", {{"email", agent}, {"password", demo_password}})->status,
      403);

  // The trail is append-only, even for the service's own code.
  auto db = t.app().db.acquire();
  // Both statements must be rejected by the database itself, on a connection from the service's
  // own pool.
  EXPECT_THROW(db->exec("UPDATE audit_events SET summary = 'edited'"), db::error);
  EXPECT_THROW(db->exec("DELETE FROM audit_events"), db::error);
}

// Secret values sit in change before/after values, in a nested settings object, under a key
// spelled "Password" with a capital, and in nested request headers. The word "secret" must never
// reach the stored text, while the phone number id and the webhook URL must survive.
TEST(Audit, SecretsNeverReachTheTable) {
  test_service t;
  const auto organization = organization_of(t, "savanna-home");
  {
    auto db = t.app().db.acquire();
    db::transaction tx(*db);
    audit::record(
        tx, t.app().clock.now_ms(),
        {.organization_id = organization,
         .by = {},
         .action = "whatsapp_connection.webhook_updated",
         .entity_type = "organization_settings",
         .entity_id = organization,
         .entity_label = "WhatsApp",
         .summary = "The token was replaced.",
         .changes = {{"access_token", "EAAG-old-secret", "EAAG-new-secret"},
                     {"settings",
                      {{"webhook", "https://x"}, {"verify_token", "vt-secret"}},
                      nullptr},
                     {"Password", nullptr, "hunter2-secret"}},
         .metadata = {{"api_key", "key-secret"},
                      {"request", {{"headers", {{"Authorization", "Bearer bearer-secret"}}}}},
                      {"phone_number_id", "10987"}},
         .level = audit::severity::critical});
    tx.commit();
  }
  auto db = t.app().db.acquire();
  // changes and metadata are concatenated so one search covers both columns.
  auto st = db->prepare(
      "SELECT changes || metadata FROM audit_events WHERE action = "
      "'whatsapp_connection.webhook_updated'");
  ASSERT_TRUE(st.step());
  const auto stored = st.text(0);
  EXPECT_EQ(stored.find("secret"), std::string::npos) << stored;
  EXPECT_NE(stored.find("[redacted]"), std::string::npos);
  EXPECT_NE(stored.find("10987"), std::string::npos) << "harmless values stay";
  EXPECT_NE(stored.find("https://x"), std::string::npos);
  const auto event = with_action(events(t), "whatsapp_connection.webhook_updated")[0];
  // A null before value must stay null after redaction rather than becoming "[redacted]". Index 2
  // is the Password entry, whose before value is null.
  EXPECT_TRUE(event["changes"][2]["before"].is_null()) << "an absent value stays absent";
}

// Records list_cap + 20 events one millisecond apart. The list must then hold exactly list_cap
// entries: the fresh sign-in plus the newest list_cap - 1 test events.
TEST(Audit, TheListIsCappedToTheNewestEvents) {
  test_service t;
  const auto organization = organization_of(t, "savanna-home");
  const auto start = t.app().clock.now_ms() + 60'000;  // after the seeded history
  {
    auto db = t.app().db.acquire();
    db::transaction tx(*db);
    for (int i = 0; i < audit::list_cap + 20; ++i)
      audit::record(tx, start + i,
                    {.organization_id = organization,
                     .by = {},
                     .action = "test.event",
                     .entity_type = "test",
                     .entity_id = std::to_string(i),
                     .entity_label = "",
                     .summary = "Event " + std::to_string(i) + "."});
    tx.commit();
  }
  // Moves the clock past the last recorded instant so the sign-in in events() comes after every
  // test event.
  t.app().clock.advance(120);  // so the sign-in below is newer still
  const auto list = events(t);
  ASSERT_EQ(list.size(), static_cast<std::size_t>(audit::list_cap));
  EXPECT_EQ(list[0]["action"], "auth.signed_in");
  EXPECT_EQ(list[1]["entity_id"], std::to_string(audit::list_cap + 19));
  // The test indices run down from list_cap + 19 to 21, which is list_cap - 1 events. With a
  // list_cap of 100, 119 down to 21 is 99 events, and the sign-in makes 100.
  EXPECT_EQ(list.back()["entity_id"], "21");
}

}  // namespace
}  // namespace corvel::testing
