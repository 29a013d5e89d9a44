// Roles on the real service: creating, editing, duplicating and deleting with their refusals,
// exactly one default role, nobody granting a key they lack, the key each route needs, other
// organizations' ids, and a permission change that applies to the very next request.
#include <gtest/gtest.h>

#include <map>

#include "support/calls.hpp"

namespace corvel::testing {
namespace {

// Every roles route in this file is built on this base path.
const std::string roles = "/api/v1/roles";

// Lists the organization's roles and returns the first whose role_type matches. If none matches,
// it records a non-fatal test failure and returns an empty json.
json role_of_type(test_service& t, const std::string& token, const std::string& type) {
  for (const auto& r : body_of(t.get(roles, token)))
    if (r["role_type"] == type) return r;
  ADD_FAILURE() << "no role " << type;
  return {};
}

// Collects the id of every role flagged is_default, in list order. Tests compare the result with a
// one-element vector, which checks both which role is the default and that there is only one.
std::vector<std::string> defaults(test_service& t, const std::string& token) {
  std::vector<std::string> out;
  for (const auto& r : body_of(t.get(roles, token)))
    if (r["is_default"].get<bool>()) out.push_back(r["id"]);
  return out;
}

TEST(Roles, CreateEditDuplicateDeleteWithTheirRefusals) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // The demo's history holds role events of its own: count what this test adds.
  const std::vector<std::string> actions{"role.created", "role.updated", "role.duplicated",
                                         "role.permissions_updated", "role.deleted"};
  // Baseline audit counts per action, so the end of the test checks what it added rather than
  // absolute totals.
  std::map<std::string, std::size_t> earlier;
  for (const auto& action : actions) earlier[action] = audit_of(t, token, action).size();
  auto made = expect(t, 201, "POST", roles, token,
                     {{"name", "  Night Shift "},
                      {"description", "Evenings"},
                      // Out of catalogue order and repeated: stored once, in catalogue order.
                      {"permissions", {"tickets.view", "inbox.view", "inbox.view"}}});
  EXPECT_EQ(made["name"], "Night Shift");
  EXPECT_EQ(made["role_type"], "custom");
  EXPECT_EQ(made["is_system"], false);
  EXPECT_EQ(made["permissions"], json({"inbox.view", "tickets.view"}));
  const auto path = roles + "/" + made["id"].get<std::string>();

  // The update passes the version returned at creation. It succeeds, and the version moves on, so
  // the stale-version row below reuses made["version"] and expects a 409.
  auto edited = expect(t, 200, "PATCH", path, token,
                       {{"name", "Night shift team"},
                        {"permissions", {"inbox.view", "inbox.reply"}},
                        {"expected_version", made["version"]}});
  EXPECT_EQ(edited["permissions"], json({"inbox.view", "inbox.reply"}));
  EXPECT_EQ(expect(t, 200, "GET", path, token)["name"], "Night shift team");
  // Duplicating prefixes "Copy of " and keeps the permissions. A second copy of the same role gets
  // " (2)" added, so names stay unique.
  auto copy = expect(t, 201, "POST", path + "/duplicate", token);
  EXPECT_EQ(copy["name"], "Copy of Night shift team");
  EXPECT_EQ(copy["permissions"], edited["permissions"]);
  EXPECT_EQ(expect(t, 201, "POST", path + "/duplicate", token)["name"],
            "Copy of Night shift team (2)");

  const auto owner_role = role_of_type(t, token, "owner");
  const auto agent_role = role_of_type(t, token, "agent");
  const auto owner_path = roles + "/" + owner_role["id"].get<std::string>();
  const auto agent_path = roles + "/" + agent_role["id"].get<std::string>();
  struct row {
    std::string method;
    std::string path;
    json body;
    int status;
    std::string detail;
  };
  // None of these rows succeeds, so none changes state and their order is free. "NIGHT SHIFT TEAM"
  // clashes with "Night shift team", which shows that name uniqueness ignores case.
  for (const auto& r : std::vector<row>{
           {"POST",
            roles,
            {{"name", "NIGHT SHIFT TEAM"}},
            409,
            "A role named \"NIGHT SHIFT TEAM\" already exists."},
           {"POST", roles, {{"name", " "}}, 422, "Role name is required."},
           {"POST",
            roles,
            {{"name", "X"}, {"permissions", {"inbox.fly"}}},
            422,
            "Unknown permission key: inbox.fly."},
           {"PATCH", path, {{"name", "agent"}}, 409, "A role named \"agent\" already exists."},
           {"PATCH",
            path,
            {{"name", "Y"}, {"expected_version", made["version"]}},
            409,
            "This record was modified by another user. Reload the page and try again."},
           {"PATCH", agent_path, {{"description", "x"}}, 409, "System roles cannot be edited."},
           {"PUT",
            owner_path + "/permissions",
            {{"permissions", json::array()}},
            409,
            "Owner permissions cannot be modified."},
           {"DELETE", agent_path, nullptr, 409, "System roles cannot be deleted."},
       }) {
    // call sends any method; DELETE rows pass a null body.
    auto res = call(t, r.method, r.path, token, r.body);
    EXPECT_EQ(res->status, r.status) << r.method << ' ' << r.path << ' ' << r.body.dump();
    EXPECT_EQ(detail_of(res), r.detail) << r.method << ' ' << r.path;
  }

  // Other system roles' permissions may be edited.
  auto agent_keys = agent_role["permissions"].get<std::vector<std::string>>();
  // Drops the agent role's last key. The PUT must succeed and return exactly the reduced list: a
  // system role's permissions can be changed even though PATCH and DELETE on it are refused.
  agent_keys.pop_back();
  EXPECT_EQ(expect(t, 200, "PUT", agent_path + "/permissions", token,
                   {{"permissions", agent_keys}})["permissions"],
            json(agent_keys));

  // A role in use stays; once free it goes.
  expect(t, 200, "POST", "/api/v1/team/" + membership_of(t, agent) + "/role", token,
         {{"role_id", made["id"]}});
  // With the agent's membership moved onto the custom role, deletion is refused. Moving it back to
  // the agent role frees the role, after which it deletes with 204 and then reads as 404.
  EXPECT_EQ(detail_of(call(t, "DELETE", path, token)),
            "Cannot delete a role that has members assigned.");
  expect(t, 200, "POST", "/api/v1/team/" + membership_of(t, agent) + "/role", token,
         {{"role_id", agent_role["id"]}});
  EXPECT_EQ(call(t, "DELETE", path, token)->status, 204);
  EXPECT_EQ(call(t, "GET", path, token)->status, 404);

  // The demo history already holds role.deleted events, so this check needs the newest entry at
  // index 0.
  const auto deleted = audit_of(t, token, "role.deleted");
  ASSERT_FALSE(deleted.empty());
  EXPECT_EQ(deleted[0]["summary"], "Wanjiru Kamau deleted custom role \"Night shift team\".");
  EXPECT_EQ(deleted[0]["severity"], "warning");
  // Expected additions: two duplicates; one permissions update, from the agent PUT, because the
  // refused owner PUT writes nothing; one update, because the refused PATCHes log nothing.
  const std::map<std::string, std::size_t> added{{"role.created", 1},
                                                 {"role.updated", 1},
                                                 {"role.duplicated", 2},
                                                 {"role.permissions_updated", 1},
                                                 {"role.deleted", 1}};
  for (const auto& action : actions)
    EXPECT_EQ(audit_of(t, token, action).size(), earlier[action] + added.at(action)) << action;
}

// The default flag moves by creating a role with is_default, by a PATCH, or by POST /default. It
// can never be cleared or deleted off the role that holds it, so exactly one default remains
// throughout.
TEST(Roles, ThereIsAlwaysExactlyOneDefault) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto agent_id = role_of_type(t, token, "agent")["id"].get<std::string>();
  ASSERT_EQ(defaults(t, token), std::vector<std::string>{agent_id});

  auto made = expect(t, 201, "POST", roles, token, {{"name", "Trainee"}, {"is_default", true}});
  const std::string trainee = made["id"];
  EXPECT_EQ(defaults(t, token), std::vector<std::string>{trainee});

  auto other = expect(t, 201, "POST", roles, token, {{"name", "Seasonal"}});
  expect(t, 200, "PATCH", roles + "/" + other["id"].get<std::string>(), token,
         {{"is_default", true}});
  EXPECT_EQ(defaults(t, token), std::vector<std::string>{other["id"]});

  expect(t, 200, "POST", roles + "/" + agent_id + "/default", token);
  EXPECT_EQ(defaults(t, token), std::vector<std::string>{agent_id});
  // An empty detail means the PATCH was not refused: clearing is_default on a role that is not the
  // default is accepted as a no-op.
  EXPECT_EQ(detail_of(call(t, "PATCH", roles + "/" + trainee, token, {{"is_default", false}})),
            "");  // not the default: nothing to refuse
  expect(t, 200, "POST", roles + "/" + trainee + "/default", token);
  EXPECT_EQ(detail_of(call(t, "PATCH", roles + "/" + trainee, token, {{"is_default", false}})),
            "There must always be a default role. Make another role the default instead.");
  EXPECT_EQ(detail_of(call(t, "DELETE", roles + "/" + trainee, token)),
            "The default role cannot be deleted. Make another role the default first.");
  EXPECT_EQ(defaults(t, token), std::vector<std::string>{trainee});
}

TEST(Roles, NobodyGrantsAKeyTheyDoNotHold) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  // A role manager who may not export customers.
  const std::vector<std::string> held{
      "team.view",  "team.change_role",         "team.invite",   "roles.view", "roles.create",
      "roles.edit", "roles.manage_permissions", "customers.view"};
  // member_with signs in a new member holding exactly these keys; the email must be unique per
  // member.
  const auto manager_token = member_with(t, held, "rolemaker@savannahome.co.ke").access_token;
  auto strong =
      expect(t, 201, "POST", roles, owner_token,
             {{"name", "Exporter"}, {"permissions", {"customers.view", "customers.export"}}});
  auto weak = expect(t, 201, "POST", roles, owner_token,
                     {{"name", "Looker"}, {"permissions", {"customers.view"}}});
  const auto strong_path = roles + "/" + strong["id"].get<std::string>();
  const auto weak_path = roles + "/" + weak["id"].get<std::string>();
  const auto kiprono = "/api/v1/team/" + membership_of(t, agent) + "/role";
  const auto admin_role = role_of_type(t, owner_token, "administrator")["id"];

  const std::string grant = "You cannot grant permissions you do not hold: customers.export.";
  struct row {
    std::string method;
    std::string path;
    json body;
    int status;  // what the manager gets
    std::string detail;
  };
  // Order matters. The refusal rows that use "strong" depend on it still holding customers.export;
  // the later PUT that cuts it down to customers.view would make them succeed if it ran first.
  for (const auto& r : std::vector<row>{
           {"POST", roles, {{"name", "Mine"}, {"permissions", {"customers.export"}}}, 403, grant},
           {"PUT",
            weak_path + "/permissions",
            {{"permissions", {"customers.view", "customers.export"}}},
            403,
            grant},
           {"PATCH",
            weak_path,
            {{"permissions", {"customers.view", "customers.export"}}},
            403,
            grant},
           {"POST", strong_path + "/duplicate", nullptr, 403, grant},
           {"POST",
            kiprono,
            {{"role_id", strong["id"]}},
            403,
            "You cannot assign a role with permissions you do not hold: customers.export."},
           {"POST",
            "/api/v1/invitations",
            {{"email", "new@example.co.ke"}, {"role_id", strong["id"]}},
            403,
            "You cannot assign a role with permissions you do not hold: customers.export."},
           // Removing a key one lacks from a role is no grant; keys one holds may be handed out.
           {"PUT", strong_path + "/permissions", {{"permissions", {"customers.view"}}}, 200, ""},
           {"POST", kiprono, {{"role_id", weak["id"]}}, 200, ""},
           {"POST", roles, {{"name", "Mine"}, {"permissions", {"customers.view"}}}, 201, ""},
       }) {
    auto res = call(t, r.method, r.path, manager_token, r.body);
    EXPECT_EQ(res->status, r.status) << r.method << ' ' << r.path << ' ' << res->body;
    // Success rows carry an empty detail, so only refusals have their message compared.
    if (!r.detail.empty()) {
      EXPECT_EQ(detail_of(res), r.detail) << r.method << ' ' << r.path;
    }
  }
  // The administrator holds nearly everything but may not make an owner.
  auto res = call(t, "POST", kiprono, t.sign_in(administrator).access_token,
                  {{"role_id", role_of_type(t, owner_token, "owner")["id"]}});
  EXPECT_EQ(res->status, 403);
  EXPECT_EQ(detail_of(res), "Only an owner can make someone an owner.");
  EXPECT_EQ(call(t, "POST", kiprono, owner_token, {{"role_id", admin_role}})->status, 200);
}

// register_other creates a second organization whose owner's token is used to probe this
// organization's ids.
TEST(Roles, EachRouteNeedsItsKeyAndSeesOnlyItsOrganization) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  const auto other = register_other(t);
  const auto member = "/api/v1/team/" + membership_of(t, agent);
  const auto custom = expect(t, 201, "POST", roles, owner_token, {{"name", "Spare"}});
  const auto role = roles + "/" + custom["id"].get<std::string>();
  const auto invitation = "/api/v1/invitations/" +
                          expect(t, 201, "POST", "/api/v1/invitations", owner_token,
                                 {{"email", "keys@example.co.ke"}, {"role_id", custom["id"]}})["id"]
                              .get<std::string>();

  struct row {
    std::string method;
    std::string path;
    std::string key;
    json body = json::object();
  };
  // This membership is the target for the transfer-assignments route.
  const auto someone = membership_of(t, "baraka@savannahome.co.ke");
  const std::vector<row> routes{
      {"PATCH", member, "team.edit"},
      {"POST", member + "/role", "team.change_role", {{"role_id", custom["id"]}}},
      {"POST", member + "/suspend", "team.suspend"},
      {"POST", member + "/reactivate", "team.suspend"},
      {"POST", member + "/deactivate", "team.deactivate"},
      {"POST",
       member + "/transfer-assignments",
       "team.transfer_assignments",
       {{"target_membership_id", someone}}},
      {"GET", "/api/v1/invitations", "team.view"},
      {"POST", "/api/v1/invitations", "team.invite"},
      {"POST", invitation + "/cancel", "team.invite"},
      {"POST", invitation + "/resend", "team.invite"},
      {"POST", roles, "roles.create"},
      {"PATCH", role, "roles.edit"},
      {"PUT", role + "/permissions", "roles.manage_permissions", {{"permissions", json::array()}}},
      {"POST", role + "/duplicate", "roles.create"},
      {"POST", role + "/default", "roles.edit"},
      {"DELETE", role, "roles.delete"},
  };
  // The viewer reads the team and roles but changes nothing.
  const auto viewer_token = t.sign_in(viewer).access_token;
  for (const auto& r : routes) {
    // The viewer is allowed to read, so team.view routes are skipped; every other route must
    // refuse with a detail naming the missing key.
    if (r.key == "team.view") continue;
    auto res = call(t, r.method, r.path, viewer_token, r.body);
    EXPECT_EQ(res->status, 403) << r.method << ' ' << r.path;
    EXPECT_EQ(detail_of(res), "You do not have permission to do this (" + r.key + ")") << r.path;
  }
  // With only that key, the route is reached (anything but 403 for the key).
  for (const auto& r : routes) {
    // The row's index, from &r - routes.data(), makes each email unique. Earlier rows can change
    // state, for example deactivating the member or deleting the role, so only the key-specific
    // 403 is ruled out and other failures are tolerated.
    const auto token =
        member_with(t, {r.key}, "only-" + std::to_string(&r - routes.data()) + "@savannahome.co.ke")
            .access_token;
    auto res = call(t, r.method, r.path, token, r.body);
    EXPECT_NE(detail_of(res), "You do not have permission to do this (" + r.key + ")") << r.path;
  }
  // Another organization's owner holds every key and still finds none of these.
  for (const auto& r : routes) {
    // The collection routes are skipped, because for the other owner they act on the other
    // organization and are not 404. Every id-based route must be 404, hiding that the record
    // exists.
    if (r.path == roles || r.path == "/api/v1/invitations") continue;
    EXPECT_EQ(call(t, r.method, r.path, other.access_token, r.body)->status, 404)
        << r.method << ' ' << r.path;
  }
  // Nor may a demo member be given another organization's role.
  const auto foreign_role = body_of(t.get(roles, other.access_token))[0]["id"];
  auto res = call(t, "POST", member + "/role", owner_token, {{"role_id", foreign_role}});
  EXPECT_EQ(res->status, 422);
  EXPECT_EQ(detail_of(res), "Role not found.");
}

TEST(Roles, APermissionChangeAppliesToTheNextRequest) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  auto made = expect(t, 201, "POST", roles, owner_token,
                     {{"name", "Desk"}, {"permissions", {"team.view", "inbox.view"}}});
  expect(t, 200, "POST", "/api/v1/team/" + membership_of(t, agent) + "/role", owner_token,
         {{"role_id", made["id"]}});
  // The agent signs in while on the custom role, so this token was issued before the permission
  // change below.
  const auto token = t.sign_in(agent).access_token;
  EXPECT_EQ(t.get("/api/v1/team", token)->status, 200);
  EXPECT_EQ(t.get("/api/v1/customers", token)->status, 403);

  // After the PUT, the same token loses team access and gains customers access, and /me reports
  // the new keys. Permissions are therefore looked up per request and are not fixed at sign-in.
  expect(t, 200, "PUT", roles + "/" + made["id"].get<std::string>() + "/permissions", owner_token,
         {{"permissions", {"inbox.view", "customers.view"}}});
  // The same token, no new sign-in.
  EXPECT_EQ(t.get("/api/v1/team", token)->status, 403);
  EXPECT_EQ(t.get("/api/v1/customers", token)->status, 200);
  EXPECT_EQ(body_of(t.get("/api/v1/auth/me", token))["permissions"],
            json({"inbox.view", "customers.view"}));
}

}  // namespace
}  // namespace corvel::testing
