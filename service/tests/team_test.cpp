// Team members on the real service: profile edits, role changes, suspension and deactivation
// with the rules that keep an owner in charge, the sign-ins a suspension ends at once, and the
// transfer of open work in one transaction.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "support/calls.hpp"

namespace corvel::testing {
namespace {

std::string member_path(test_service& t, const std::string& email, const std::string& tail = "") {
  // Path of a member by email, with an optional action such as "/role" appended.
  return "/api/v1/team/" + membership_of(t, email) + tail;
}

// Finds a role's id by its role_type. A missing type records a failure and returns an empty id, so
// the test goes on with an id that will be refused.
std::string role_of_type(test_service& t, const std::string& token, const std::string& type) {
  for (const auto& r : body_of(t.get("/api/v1/roles", token)))
    if (r["role_type"] == type) return r["id"];
  ADD_FAILURE() << "no role " << type;
  return {};
}

// id → assigned membership of the rows of a table assigned to either member.
std::map<std::string, std::string> assignees(test_service& t, const std::string& table,
                                             const std::string& a, const std::string& b) {
  auto db = t.app().db.acquire();
  // Both members are bound to ?1 and ?2; the table name is pasted as given.
  auto st = db->prepare("SELECT id, assigned_membership_id FROM " + table +
                        " WHERE assigned_membership_id IN (?1, ?2)");
  st.bind_all(a, b);
  // Keyed by row id, so comparing two snapshots shows whether any row changed hands.
  std::map<std::string, std::string> out;
  while (st.step()) out[st.text(0)] = st.text(1);
  return out;
}

std::set<std::string> ids_with_status(test_service& t, const std::string& table,
                                      const std::string& membership,
                                      const std::string& status_list) {
  auto db = t.app().db.acquire();
  // status_list is pasted raw, so callers give quoted SQL literals such as "'resolved', 'closed'".
  auto st = db->prepare("SELECT id FROM " + table +
                        " WHERE assigned_membership_id = ?1 AND status IN (" + status_list + ")");
  st.bind_all(membership);
  std::set<std::string> out;
  while (st.step()) out.insert(st.text(0));
  return out;
}

TEST(Team, ProfileEditsPersistWithTheirAuditEvent) {
  test_service t;
  const auto token = t.sign_in(administrator).access_token;
  const auto path = member_path(t, agent);
  const auto before = expect(t, 200, "GET", path, token);
  // Values that the demo seed gives this member.
  EXPECT_EQ(before["department"], "Sales");  // the demo's profile
  EXPECT_FALSE(before["phone"].get<std::string>().empty());

  // The email differs only in case, so it counts as unchanged and is not refused. The blank
  // job_title stays an empty string rather than becoming null.
  auto after = expect(t, 200, "PATCH", path, token,
                      {{"first_name", "  Kip "},
                       {"last_name", "Kibet"},
                       {"phone", "+254 700 000 001"},
                       {"department", "Support"},
                       {"job_title", ""},
                       {"language", "sw"},
                       {"email", "KIPRONO@savannahome.co.ke"},  // unchanged: ignored
                       {"expected_version", before["version"]}});
  // The first name's surrounding spaces are trimmed before the display name is built.
  EXPECT_EQ(after["display_name"], "Kip Kibet");
  EXPECT_EQ(after["job_title"], "");
  EXPECT_EQ(after["language"], "sw");
  // Each saved change raises the version by one.
  EXPECT_EQ(after["version"], before["version"].get<int>() + 1);
  EXPECT_EQ(expect(t, 200, "GET", path, token)["department"], "Support");
  const auto events = audit_of(t, token, "team_member.updated");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["summary"], "Otieno Odhiambo updated member profile for Kip Kibet.");

  // The same again changes nothing and records nothing.
  expect(t, 200, "PATCH", path, token, {{"department", "Support"}});
  EXPECT_EQ(audit_of(t, token, "team_member.updated").size(), 1u);

  struct row {
    json body;
    int status;
    std::string detail;
  };
  // The refused patches cover an email change, a role change sent through the profile, an
  // unsupported language, an unknown field, and a stale version.
  for (const auto& r : std::vector<row>{
           {{{"first_name", "  "}}, 422, "First and last name are required."},
           {{{"email", "someone@else.co.ke"}}, 422, "The email address cannot be changed here."},
           {{{"role_id", "x"}}, 422, "Change the role with the role change."},
           {{{"language", "de"}}, 422, "language: must be one of en, sw, fr"},
           {{{"salary", 1}}, 422, "salary: is not a field of a team member"},
           {{{"department", "x"}, {"expected_version", before["version"]}},
            409,
            "This record was modified by another user. Reload the page and try again."},
       }) {
    auto res = call(t, "PATCH", path, token, r.body);
    EXPECT_EQ(res->status, r.status) << r.body.dump();
    EXPECT_EQ(detail_of(res), r.detail) << r.body.dump();
  }
}

TEST(Team, AnOwnerAlwaysStaysInCharge) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  const auto admin_token = t.sign_in(administrator).access_token;
  const auto owner_role = role_of_type(t, owner_token, "owner");
  const auto admin_role = role_of_type(t, owner_token, "administrator");
  // The demo's history holds role changes of its own.
  const auto earlier = audit_of(t, owner_token, "team_member.role_changed").size();

  struct row {
    std::string who;  // caller's token
    std::string path;
    json body;
    int status;
    std::string detail;
  };
  // Changing, suspending or deactivating oneself is 403 for any role. An administrator may not
  // touch an owner or make one. A deactivated or already suspended member gives 409, and so does
  // reactivating an active member.
  const std::vector<row> refused{
      {owner_token,
       member_path(t, owner, "/role"),
       {{"role_id", admin_role}},
       403,
       "You cannot change your own role."},
      {owner_token, member_path(t, owner, "/suspend"), nullptr, 403,
       "You cannot suspend your own account."},
      {owner_token, member_path(t, owner, "/deactivate"), nullptr, 403,
       "You cannot deactivate your own account."},
      {admin_token,
       member_path(t, administrator, "/role"),
       {{"role_id", owner_role}},
       403,
       "You cannot change your own role."},
      {admin_token,
       member_path(t, owner, "/role"),
       {{"role_id", admin_role}},
       403,
       "Only an owner can change an owner's role."},
      {admin_token, member_path(t, owner, "/suspend"), nullptr, 403,
       "Only an owner can suspend or deactivate an owner."},
      {admin_token, member_path(t, owner, "/deactivate"), nullptr, 403,
       "Only an owner can suspend or deactivate an owner."},
      {admin_token,
       member_path(t, agent, "/role"),
       {{"role_id", owner_role}},
       403,
       "Only an owner can make someone an owner."},
      {admin_token,
       member_path(t, "juma@savannahome.co.ke", "/role"),
       {{"role_id", admin_role}},
       409,
       "Cannot change the role of a deactivated member."},
      {admin_token, member_path(t, "juma@savannahome.co.ke", "/suspend"), nullptr, 409,
       "Cannot suspend a deactivated member."},
      {admin_token, member_path(t, "chebet@savannahome.co.ke", "/suspend"), nullptr, 409,
       "This member is already suspended."},
      {admin_token, member_path(t, agent, "/reactivate"), nullptr, 409,
       "Only a suspended member can be reactivated."},
  };
  for (const auto& r : refused) {
    // The suspend, deactivate and reactivate rows send a null body.
    auto res = call(t, "POST", r.path, r.who, r.body);
    EXPECT_EQ(res->status, r.status) << r.path;
    EXPECT_EQ(detail_of(res), r.detail) << r.path;
  }
  // After all the refusals the owner is still an owner, and no role change was recorded.
  EXPECT_EQ(expect(t, 200, "GET", member_path(t, owner), owner_token)["role_type"], "owner");
  EXPECT_EQ(audit_of(t, owner_token, "team_member.role_changed").size(), earlier);

  // An owner makes a second owner, who may then be demoted by the first; the first still may
  // not leave.
  expect(t, 200, "POST", member_path(t, administrator, "/role"), owner_token,
         {{"role_id", owner_role}});
  expect(t, 200, "POST", member_path(t, administrator, "/role"), owner_token,
         {{"role_id", admin_role}});
  // Even with another owner having existed in between, self-deactivation stays refused.
  EXPECT_EQ(call(t, "POST", member_path(t, owner, "/deactivate"), owner_token)->status, 403);
  const auto changes = audit_of(t, owner_token, "team_member.role_changed");
  ASSERT_EQ(changes.size(), earlier + 2);
  // The newest event comes first: the summary names the demotion, which was the second change.
  EXPECT_EQ(changes[0]["severity"], "warning");
  EXPECT_EQ(changes[0]["summary"],
            "Wanjiru Kamau changed Otieno Odhiambo's role to Administrator.");
}

TEST(Team, ASuspendedMemberIsShutOutAtOnceAndCanComeBack) {
  test_service t;
  const auto admin_token = t.sign_in(administrator).access_token;
  const auto kiprono = t.sign_in(agent);
  // Baseline: the token works before the suspension.
  ASSERT_EQ(t.get("/api/v1/auth/me", kiprono.access_token)->status, 200);
  const auto earlier = audit_of(t, admin_token, "team_member.suspended").size();

  auto suspended = expect(t, 200, "POST", member_path(t, agent, "/suspend"), admin_token);
  EXPECT_EQ(suspended["status"], "suspended");
  const std::string why = "This account is suspended. Contact your administrator.";
  // The token issued a moment ago, the refresh cookie and a new sign-in: all refused, saying why.
  auto me = t.get("/api/v1/auth/me", kiprono.access_token);
  EXPECT_EQ(me->status, 403);
  EXPECT_EQ(detail_of(me), why);
  auto renewed = t.refresh(kiprono.refresh_cookie);
  EXPECT_EQ(renewed->status, 403);
  EXPECT_EQ(detail_of(renewed), why);
  // Even the correct password is refused while the member is suspended.
  auto login = t.post_json("/api/v1/auth/login", {{"email", agent}, {"password", demo_password}});
  EXPECT_EQ(login->status, 403);
  EXPECT_EQ(detail_of(login), why);

  expect(t, 200, "POST", member_path(t, agent, "/reactivate"), admin_token);
  // Back in with a new sign-in; the ended one stays ended.
  EXPECT_EQ(t.get("/api/v1/auth/me", kiprono.access_token)->status, 401);
  EXPECT_EQ(t.refresh(kiprono.refresh_cookie)->status, 401);
  EXPECT_EQ(t.get("/api/v1/auth/me", t.sign_in(agent).access_token)->status, 200);

  const auto suspensions = audit_of(t, admin_token, "team_member.suspended");
  ASSERT_EQ(suspensions.size(), earlier + 1);
  EXPECT_EQ(suspensions[0]["severity"], "warning");
  EXPECT_EQ(suspensions[0]["summary"], "Otieno Odhiambo suspended Kiprono Kibet.");
  // The seed holds no reactivation, so this one is the only event.
  EXPECT_EQ(audit_of(t, admin_token, "team_member.reactivated").size(), 1u);

  // Deactivation shuts out the same way, for good.
  const auto amina = t.sign_in("amina@savannahome.co.ke");
  auto gone =
      expect(t, 200, "POST", member_path(t, "amina@savannahome.co.ke", "/deactivate"), admin_token);
  EXPECT_EQ(gone["status"], "deactivated");
  EXPECT_TRUE(gone["deactivated_at"].is_string());
  EXPECT_EQ(detail_of(t.get("/api/v1/auth/me", amina.access_token)),
            "This account is deactivated. Contact your administrator.");
  // Only a suspended member can be reactivated, so a deactivated one gets 409.
  EXPECT_EQ(call(t, "POST", member_path(t, "amina@savannahome.co.ke", "/reactivate"), admin_token)
                ->status,
            409);
}

TEST(Team, TransferMovesOpenWorkInOneTransaction) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto source = membership_of(t, "amina@savannahome.co.ke");
  const auto target = membership_of(t, "baraka@savannahome.co.ke");
  {
    // Finished work on both sides of the line: one resolved ticket and one completed task of
    // the source's must keep their agent.
    auto db = t.app().db.acquire();
    // Resolves one of the source's open tickets, so the source holds finished ticket work.
    db->prepare(
          "UPDATE tickets SET status = 'resolved' WHERE id = (SELECT id FROM tickets WHERE "
          "assigned_membership_id = ?1 AND status NOT IN ('resolved', 'closed') LIMIT 1)")
        .bind_all(source)
        .run();
    // Gives the source one resolved conversation, so finished conversation work exists too;
    // finished tasks come from the seed, as the assertions check.
    db->prepare(
          "UPDATE conversations SET assigned_membership_id = ?1 WHERE id IN (SELECT id FROM "
          "conversations WHERE status = 'resolved' LIMIT 1)")
        .bind_all(source)
        .run();
  }
  // Sets of the source's finished work, compared again after the transfer.
  const auto done_tickets = ids_with_status(t, "tickets", source, "'resolved', 'closed'");
  const auto done_tasks = ids_with_status(t, "tasks", source, "'completed', 'cancelled'");
  const auto done_conversations = ids_with_status(t, "conversations", source, "'resolved'");
  ASSERT_FALSE(done_tickets.empty());
  ASSERT_FALSE(done_tasks.empty());
  ASSERT_FALSE(done_conversations.empty());

  const auto path = "/api/v1/team/" + source + "/transfer-assignments";
  const auto earlier_deactivations = audit_of(t, token, "team_member.deactivated").size();
  const auto before_source = expect(t, 200, "GET", "/api/v1/team/" + source, token);
  const auto before_target = expect(t, 200, "GET", "/api/v1/team/" + target, token);
  // The source must hold open work in every kind, or the move would prove nothing.
  ASSERT_GT(before_source["assigned_conversation_count"], 0);
  ASSERT_GT(before_source["open_ticket_count"], 0);
  ASSERT_GT(before_source["open_task_count"], 0);

  // Refused targets, and a deactivation that is refused, leave every record where it was.
  const auto snapshot = std::make_tuple(assignees(t, "conversations", source, target),
                                        assignees(t, "tickets", source, target),
                                        assignees(t, "tasks", source, target));
  struct row {
    json body;
    int status;
    std::string detail;
  };
  const auto chebet = membership_of(t, "chebet@savannahome.co.ke");
  // The target may not be the source itself, a suspended member, or an unknown id.
  for (const auto& r : std::vector<row>{
           {{{"target_membership_id", source}}, 422, "Choose another member to transfer to."},
           {{{"target_membership_id", chebet}}, 422, "The target must be an active team member."},
           {{{"target_membership_id", "nobody"}}, 422, "The target must be an active team member."},
       }) {
    auto res = call(t, "POST", path, token, r.body);
    EXPECT_EQ(res->status, r.status);
    EXPECT_EQ(detail_of(res), r.detail);
  }
  // Moving the owner's own work and deactivating her in the same request: the deactivation is
  // refused, so nothing moves either.
  const auto owner_id = membership_of(t, owner);
  const auto owner_before = expect(t, 200, "GET", "/api/v1/team/" + owner_id, token);
  // The transfer asks to deactivate the caller, which is refused with 403. The owner's profile and
  // counts, both members' assignments and the transfer audit all stay untouched, showing the move
  // and the deactivation are undone together.
  auto refused = call(t, "POST", "/api/v1/team/" + owner_id + "/transfer-assignments", token,
                      {{"target_membership_id", target}, {"deactivate", true}});
  EXPECT_EQ(refused->status, 403);
  EXPECT_EQ(expect(t, 200, "GET", "/api/v1/team/" + owner_id, token), owner_before);
  EXPECT_EQ(snapshot, std::make_tuple(assignees(t, "conversations", source, target),
                                      assignees(t, "tickets", source, target),
                                      assignees(t, "tasks", source, target)));
  EXPECT_TRUE(audit_of(t, token, "team_member.assignments_transferred").empty());

  auto answer =
      expect(t, 200, "POST", path, token, {{"target_membership_id", target}, {"deactivate", true}});
  // The moved counts equal the source's open counts before the move.
  EXPECT_EQ(answer["moved"]["conversations"], before_source["assigned_conversation_count"]);
  EXPECT_EQ(answer["moved"]["tickets"], before_source["open_ticket_count"]);
  EXPECT_EQ(answer["moved"]["tasks"], before_source["open_task_count"]);
  EXPECT_EQ(answer["source"]["status"], "deactivated");
  for (const char* count :
       {"assigned_conversation_count", "open_ticket_count", "open_task_count"}) {
    EXPECT_EQ(answer["source"][count], 0) << count;
    // The target gains the source's counts: for example, 2 open tasks before plus 3 from the
    // source gives 5.
    EXPECT_EQ(answer["target"][count],
              before_target[count].get<int>() + before_source[count].get<int>())
        << count;
  }
  // Finished work keeps its agent.
  EXPECT_EQ(ids_with_status(t, "tickets", source, "'resolved', 'closed'"), done_tickets);
  EXPECT_EQ(ids_with_status(t, "tasks", source, "'completed', 'cancelled'"), done_tasks);
  EXPECT_EQ(ids_with_status(t, "conversations", source, "'resolved'"), done_conversations);
  const auto moved = audit_of(t, token, "team_member.assignments_transferred");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0]["summary"], "Assignments transferred from Amina Hassan to Baraka Mutua.");
  // The same request recorded exactly one deactivation.
  EXPECT_EQ(audit_of(t, token, "team_member.deactivated").size(), earlier_deactivations + 1);
}

}  // namespace
}  // namespace corvel::testing
