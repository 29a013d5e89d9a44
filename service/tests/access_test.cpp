// Permission keys on every route, the built-in roles, and organization scoping.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "support/calls.hpp"
#include "support/test_service.hpp"

namespace corvel::testing {
namespace {

// Substituted for every {placeholder} in a route path so each route can be called without real
// records; the tests judge only the status, so a not-found answer for this id still counts as
// getting past the guard.
const std::string unknown_id = "00000000-0000-4000-8000-000000000000";

// Calls a route with the given bearer token, or with none when the token is empty. It returns
// httplib's Result so callers read ->status and the body the same way for every method.
httplib::Result call(const test_service& t, const http::route_info& route,
                     const std::string& token) {
  std::string path = route.path;
  // Each pass replaces one placeholder, braces included, then searches again from the start:
  // "/api/v1/team/{id}" becomes "/api/v1/team/" followed by unknown_id. The count find('}', at) -
  // at + 1 is the placeholder's length, 4 for "{id}".
  for (auto at = path.find('{'); at != std::string::npos; at = path.find('{'))
    path.replace(at, path.find('}', at) - at + 1, unknown_id);
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  auto c = t.client();
  if (route.method == "GET") {
    // An event stream stays open: its status and first bytes are the answer.
    auto head = std::make_unique<httplib::Response>();
    // Set by the response handler from the Content-Type before any body bytes arrive, so the
    // content receiver knows whether to stop.
    bool stream = false;
    auto res = c.Get(
        path, headers,
        [&](const httplib::Response& r) {
          head->status = r.status;
          stream = r.get_header_value("Content-Type").rfind("text/event-stream", 0) == 0;
          return true;
        },
        [&](const char* data, std::size_t size) {
          head->body.append(data, size);
          // Returning false after the first chunk of an event stream cancels the read; ordinary
          // responses keep reading to the end.
          return !stream;
        });
    // A cancelled read makes httplib report failure, so for a stream a successful Result is built
    // from the captured status and first bytes. A failed call on an ordinary response is passed on
    // as it is.
    if (!res && stream) return httplib::Result(std::move(head), httplib::Error::Success);
    if (res) res->body = head->body;  // the receiver took it
    return res;
  }
  // Every body-carrying method sends an empty JSON object, so a route that validates input may
  // answer 4xx, which the tests accept. Any method not named here is sent as DELETE.
  if (route.method == "POST") return c.Post(path, headers, "{}", "application/json");
  if (route.method == "PUT") return c.Put(path, headers, "{}", "application/json");
  if (route.method == "PATCH") return c.Patch(path, headers, "{}", "application/json");
  return c.Delete(path, headers);
}

// Open routes are skipped, and all others must answer 401 without a token. Routes guarded by a
// permission must also answer 403 to a member holding no keys, naming the missing key in the
// detail.
TEST(Access, EveryGuardedRouteRefusesACallerWithoutItsKey) {
  test_service t;
  auto nobody = member_with(t, {}, "no-keys@savannahome.co.ke");
  int guarded = 0;
  for (const auto& route : t.svc().routes()) {
    if (route.access.type == http::guard::kind::open) continue;
    const auto anonymous = call(t, route, "");
    EXPECT_EQ(anonymous->status, 401) << route.method << ' ' << route.path;
    if (route.access.type != http::guard::kind::permission) continue;
    ++guarded;
    const auto res = call(t, route, nobody.access_token);
    EXPECT_EQ(res->status, 403) << route.method << ' ' << route.path;
    EXPECT_NE(detail_of(res).find(route.access.key), std::string::npos) << detail_of(res);
  }
  // A floor on the count, so an empty or misread route table cannot pass the loop vacuously.
  EXPECT_GE(guarded, 4);
}

// For each distinct key found on the routes, one member holding just that key calls every route
// guarded by it. Each call must pass the guard and not fail with a server error, despite the
// placeholder ids and empty bodies.
TEST(Access, EachRouteOpensWithExactlyTheKeyItDeclares) {
  test_service t;
  std::set<std::string> keys;
  for (const auto& route : t.svc().routes())
    if (route.access.type == http::guard::kind::permission) keys.insert(route.access.key);
  for (const auto& key : keys) {
    auto holder = member_with(t, {key}, key + "@savannahome.co.ke");
    for (const auto& route : t.svc().routes()) {
      if (route.access.type != http::guard::kind::permission || route.access.key != key) continue;
      const auto res = call(t, route, holder.access_token);
      EXPECT_NE(res->status, 403) << route.method << ' ' << route.path << " with " << key;
      EXPECT_LT(res->status, 500) << route.path;
    }
  }
}

// The owner's keys must equal the whole catalogue in the same order, since the vectors are
// compared element by element. The other built-in roles are checked for chosen keys they must hold
// or lack.
TEST(Access, BuiltInRolesGrantWhatABusinessExpects) {
  test_service t;
  auto permissions_of = [&](const std::string& email) {
    auto me = body_of(t.get("/api/v1/auth/me", t.sign_in(email).access_token));
    return me["permissions"].get<std::vector<std::string>>();
  };
  auto has = [](const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };

  EXPECT_EQ(permissions_of(owner), catalogue_keys());

  const auto administrator_keys = permissions_of(administrator);
  EXPECT_TRUE(has(administrator_keys, "team.manage"));
  EXPECT_TRUE(has(administrator_keys, "audit.view"));
  EXPECT_FALSE(has(administrator_keys, "settings.manage_security"));

  const auto viewer_keys = permissions_of(viewer);
  EXPECT_FALSE(viewer_keys.empty());
  // Every viewer key must be read-only by its suffix, yet audit.view is still withheld.
  for (const auto& key : viewer_keys)
    EXPECT_TRUE(key.ends_with(".view") || key.ends_with(".read")) << key;
  EXPECT_FALSE(has(viewer_keys, "audit.view"));

  const auto agent_keys = permissions_of(agent);
  for (const auto& key :
       {"inbox.reply", "customers.edit", "orders.create", "tickets.resolve", "tasks.complete"})
    EXPECT_TRUE(has(agent_keys, key)) << key;
  for (const auto& key :
       {"team.invite", "roles.edit", "customers.delete", "broadcasts.send", "settings.manage"})
    EXPECT_FALSE(has(agent_keys, key)) << key;

  const auto manager_keys = permissions_of(manager);
  EXPECT_TRUE(has(manager_keys, "tickets.assign"));
  EXPECT_FALSE(has(manager_keys, "roles.manage_permissions"));

  // The roles list reports the same sets, with one default role for invitations.
  auto roles = body_of(t.get("/api/v1/roles", t.sign_in(owner).access_token));
  int defaults = 0;
  for (const auto& role : roles) {
    // is_system must be true exactly when role_type is not "custom". The viewer role's list must
    // match what /auth/me reported for the viewer, order included.
    EXPECT_EQ(role["is_system"].get<bool>(), role["role_type"] != "custom");
    defaults += role["is_default"].get<bool>() ? 1 : 0;
    if (role["role_type"] == "viewer") {
      EXPECT_EQ(role["permissions"].get<std::vector<std::string>>(), viewer_keys);
    }
  }
  EXPECT_EQ(defaults, 1);
}

TEST(Access, TeamAndRolesCarryTheFieldsTheClientReads) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  auto team = body_of(t.get("/api/v1/team", token));
  ASSERT_EQ(team.size(), 11u);
  std::set<std::string> statuses;
  for (const auto& m : team) {
    for (const char* field :
         {"membership_id", "first_name", "last_name", "display_name", "email", "role_id", "status",
          "joined_at", "phone", "department", "job_title", "timezone", "language", "updated_at"})
      EXPECT_TRUE(m.contains(field) && m[field].is_string()) << field;
    for (const char* field :
         {"assigned_conversation_count", "open_ticket_count", "open_task_count", "version"})
      EXPECT_TRUE(m.contains(field) && m[field].is_number_integer()) << field;
    statuses.insert(m["status"]);
  }
  // The seeded team covers each of the four member statuses at least once, and no other.
  EXPECT_EQ(statuses, (std::set<std::string>{"active", "invited", "suspended", "deactivated"}));
  EXPECT_EQ(team[0]["display_name"], "Wanjiru Kamau");

  auto roles = body_of(t.get("/api/v1/roles", token));
  ASSERT_EQ(roles.size(), 6u);  // the five built-in ones, then the demo's custom role
  std::vector<std::string> types;
  for (const auto& r : roles) {
    types.push_back(r["role_type"]);
    EXPECT_TRUE(r["permissions"].is_array());
    EXPECT_TRUE(r["member_count"].is_number_integer());
    for (const char* field : {"id", "name", "description", "created_at"})
      EXPECT_TRUE(r[field].is_string());
  }
  EXPECT_EQ(types, (std::vector<std::string>{"owner", "administrator", "manager", "agent", "viewer",
                                             "custom"}));
  // Index 3 is the agent role, by the type order checked just above.
  EXPECT_EQ(roles[3]["member_count"], 7);  // the agents, whatever their status
}

// Ids taken from the demo organization must answer 404, not 403, to a member of a freshly
// registered one, while still answering 200 in their own organization. The new organization's team
// holds only its registrant.
TEST(Access, IdsFromAnotherOrganizationAreNeverFound) {
  test_service t;
  const auto demo_token = t.sign_in(owner).access_token;
  const auto demo_member =
      body_of(t.get("/api/v1/team", demo_token))[0]["membership_id"].get<std::string>();
  const auto demo_role = body_of(t.get("/api/v1/roles", demo_token))[0]["id"].get<std::string>();

  auto other = t.post_json("/api/v1/auth/register", {{"organization_name", "Mombasa Spice Co"},
                                                     {"organization_slug", "mombasa-spice"},
                                                     {"first_name", "Zawadi"},
                                                     {"last_name", "Said"},
                                                     {"email", "zawadi@mombasaspice.co.ke"},
                                                     {"password", "pilipili-hoho"}});
  ASSERT_EQ(other->status, 201);
  const auto other_token = body_of(other)["access_token"].get<std::string>();

  EXPECT_EQ(t.get("/api/v1/team/" + demo_member, other_token)->status, 404);
  EXPECT_EQ(t.get("/api/v1/roles/" + demo_role, other_token)->status, 404);
  EXPECT_EQ(t.get("/api/v1/team/" + demo_member, demo_token)->status, 200);
  EXPECT_EQ(t.get("/api/v1/roles/" + demo_role, demo_token)->status, 200);

  auto team = body_of(t.get("/api/v1/team", other_token));
  ASSERT_EQ(team.size(), 1u);
  EXPECT_EQ(team[0]["email"], "zawadi@mombasaspice.co.ke");
}

}  // namespace
}  // namespace corvel::testing
