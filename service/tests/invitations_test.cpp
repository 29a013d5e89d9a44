// Invitations on the real service: the one-time link, its single use and lifetime, a resend
// that kills the earlier link, joining with a new account or an existing one (whose password
// is never touched), and the refusals the invitation dialog shows.
#include <gtest/gtest.h>

#include "auth/tokens.hpp"
#include "support/calls.hpp"

namespace corvel::testing {
namespace {

// Drives the invitation endpoints through a fresh test_service per test, with small helpers that
// find the agent role id, fetch a preview by link, post an accept, and put a link into an accept
// body. Each test signs in the owner to create invitations, then checks responses, stored rows and
// audit entries. Preview and accept pass an empty token, as a visitor holding only the link would.
// The helpers take the expected status. Tests that need the refusal text use call and detail_of
// instead.
const std::string invitations = "/api/v1/invitations";

// Returns the id of the first role whose role_type is "agent". If none matches, the result is an
// empty string, which the create calls then send as role_id.
std::string agent_role(test_service& t, const std::string& token) {
  for (const auto& r : body_of(t.get("/api/v1/roles", token)))
    if (r["role_type"] == "agent") return r["id"];
  return {};
}

// The link is URL-encoded before it goes into the query string, so the service receives it
// unchanged whatever characters it holds. Status defaults to 200 because most checks only read the
// preview.
json preview(test_service& t, const std::string& token, int status = 200) {
  return expect(t, status, "GET", invitations + "/preview?token=" + encoded(token), "");
}

json accept(test_service& t, const json& body, int status) {
  return expect(t, status, "POST", invitations + "/accept", "", body);
}

// An accept body with no token. Its password is reused in the existing-account test to show that
// such an account ignores it.
const json new_person{{"first_name", "Zuri"}, {"last_name", "Wekesa"}, {"password", "mpya-2026!"}};

// Takes the body by value, so the shared new_person constant stays unchanged across accepts.
json with_token(json body, const std::string& token) {
  body["token"] = token;
  return body;
}

TEST(Invitations, ALinkJoinsOnceAndSignsTheNewMemberIn) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  auto made = expect(t, 201, "POST", invitations, token,
                     {{"email", "  Zuri@Example.co.ke "},
                      {"role_id", agent_role(t, token)},
                      {"department", "Support"}});
  EXPECT_EQ(made["email"], "zuri@example.co.ke");
  EXPECT_EQ(made["status"], "pending");
  // The create response is the only place the raw link appears, and invite_path is built from it.
  const std::string link = made["token"];
  EXPECT_EQ(made["invite_path"], "/#/invite/" + link);

  // The list, the stored row and the audit trail never carry the link.
  for (const auto& inv : expect(t, 200, "GET", invitations, token)) {
    EXPECT_FALSE(inv.contains("token"));
    EXPECT_FALSE(inv.contains("invite_path"));
  }
  // The stored row holds only auth::token_hash of the link. No row matches the raw link, and
  // exactly one matches its hash.
  EXPECT_EQ(t.count("invitations WHERE token_hash = '" + link + "'"), 0);
  EXPECT_EQ(t.count("invitations WHERE token_hash = '" + auth::token_hash(link) + "'"), 1);
  const auto invited = audit_of(t, token, "team_member.invited");
  ASSERT_EQ(invited.size(), 1u);
  // The whole audit entry is serialised, so the link is caught in any field.
  EXPECT_EQ(invited[0].dump().find(link), std::string::npos);
  EXPECT_EQ(invited[0]["summary"],
            "Wanjiru Kamau invited zuri@example.co.ke to join as team member.");

  auto seen = preview(t, link);
  EXPECT_EQ(seen["organization_name"], "Savanna Home & Living");
  EXPECT_EQ(seen["role_name"], "Agent");
  EXPECT_EQ(seen["status"], "pending");
  // False because no account exists for this address yet. This value decides whether accept
  // creates an account ("created") or joins an existing one.
  EXPECT_EQ(seen["has_account"], false);

  auto joined = accept(t, with_token(new_person, link), 200);
  EXPECT_EQ(joined["account"], "created");
  // A newly created account gets an access token at once, and /auth/me shows it carries the agent
  // role and the names from the accept body.
  auto me = body_of(t.get("/api/v1/auth/me", joined["access_token"]));
  EXPECT_EQ(me["role_type"], "agent");
  EXPECT_EQ(me["display_name"], "Zuri Wekesa");
  EXPECT_EQ(t.sign_in("zuri@example.co.ke", true, "mpya-2026!").access_token.empty(), false);

  // Single use.
  EXPECT_EQ(detail_of(call(t, "POST", invitations + "/accept", "", with_token(new_person, link))),
            "This invitation has already been used.");
  // A used link still previews, and it reports accepted instead of being refused as unknown.
  EXPECT_EQ(preview(t, link)["status"], "accepted");
  EXPECT_EQ(audit_of(t, token, "invitation.accepted").size(), 1u);
  auto member =
      expect(t, 200, "GET", "/api/v1/team/" + joined["membership_id"].get<std::string>(), token);
  EXPECT_EQ(member["department"], "Support");
  EXPECT_EQ(member["status"], "active");
}

TEST(Invitations, ExpireAfterTheirLifetimeAndAResendGivesANewLink) {
  // A lifetime of 600 seconds means that advancing the clock by 601 puts the invitation one second
  // past it.
  test_service t([](settings& s) { s.invitation_ttl = 600; });
  const auto role = [&] { return agent_role(t, t.sign_in(owner).access_token); }();
  auto made = expect(t, 201, "POST", invitations, t.sign_in(owner).access_token,
                     {{"email", "late@example.co.ke"}, {"role_id", role}});
  const std::string first = made["token"];

  t.app().clock.advance(601);
  const auto token = t.sign_in(owner).access_token;
  EXPECT_EQ(preview(t, first)["status"], "expired");
  EXPECT_EQ(detail_of(call(t, "POST", invitations + "/accept", "", with_token(new_person, first))),
            "This invitation has expired. Ask for a new one.");
  // Expired invitations are found by the status filter. The loop only needs to find this one id
  // among any others listed.
  bool listed_expired = false;
  for (const auto& inv : expect(t, 200, "GET", invitations + "?status=expired", token))
    listed_expired = listed_expired || inv["id"] == made["id"];
  EXPECT_TRUE(listed_expired);
  // An expired invitation no longer blocks a new one for the address, nor does it cancel.
  EXPECT_EQ(
      call(t, "POST", invitations + "/" + made["id"].get<std::string>() + "/cancel", token)->status,
      409);

  // Resending an expired invitation returns it as pending, with a new token.
  auto resent =
      expect(t, 200, "POST", invitations + "/" + made["id"].get<std::string>() + "/resend", token);
  const std::string second = resent["token"];
  EXPECT_NE(second, first);
  EXPECT_EQ(resent["status"], "pending");
  // The old link is gone, not merely expired.
  EXPECT_EQ(detail_of(call(t, "GET", invitations + "/preview?token=" + encoded(first), "")),
            "This invitation link is not valid.");
  EXPECT_EQ(preview(t, second)["status"], "pending");
  t.app().clock.advance(599);  // the lifetime counts from the resend
  // Only 599 seconds have passed since the resend, inside the 600-second lifetime. Counted from
  // creation, the total would be 601 + 599 = 1200 seconds, and the link would have expired.
  accept(t, with_token(new_person, second), 200);
  EXPECT_EQ(audit_of(t, t.sign_in(owner).access_token, "invitation.resent").size(), 1u);
}

TEST(Invitations, AResendKillsThePendingLinkAndACancelKillsAll) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  auto made = expect(t, 201, "POST", invitations, token,
                     {{"email", "twice@example.co.ke"}, {"role_id", agent_role(t, token)}});
  const auto id = made["id"].get<std::string>();
  auto resent = expect(t, 200, "POST", invitations + "/" + id + "/resend", token);
  // The first link now gives 404: after a resend it no longer resolves at all.
  EXPECT_EQ(
      call(t, "POST", invitations + "/accept", "", with_token(new_person, made["token"]))->status,
      404);
  expect(t, 200, "POST", invitations + "/" + id + "/cancel", token);
  // Cancelling reaches the link the resend produced, and its preview reports cancelled.
  EXPECT_EQ(preview(t, resent["token"])["status"], "cancelled");
  EXPECT_EQ(detail_of(call(t, "POST", invitations + "/accept", "",
                           with_token(new_person, resent["token"]))),
            "This invitation was cancelled.");
  // A cancelled invitation is neither pending nor expired, so it cannot be resent.
  EXPECT_EQ(detail_of(call(t, "POST", invitations + "/" + id + "/resend", token)),
            "Only a pending or expired invitation can be resent.");
}

TEST(Invitations, AnExistingAccountJoinsWithItsOwnPassword) {
  test_service t;
  register_other(t);  // zawadi@pwanicrafts.co.ke, password safari-njema-9
  const auto token = t.sign_in(owner).access_token;
  auto made = expect(t, 201, "POST", invitations, token,
                     {{"email", "zawadi@pwanicrafts.co.ke"}, {"role_id", agent_role(t, token)}});
  // True because the address already has an account from register_other.
  EXPECT_EQ(preview(t, made["token"])["has_account"], true);

  // Whatever password comes with the request, the account keeps its own.
  auto joined = accept(t, with_token(new_person, made["token"]), 200);
  // An existing account gets no access token. The response names the organization's slug, which
  // the login below needs to sign in there.
  EXPECT_EQ(joined["account"], "existing");
  EXPECT_FALSE(joined.contains("access_token"));
  EXPECT_EQ(joined["organization_slug"], "savanna-home");
  auto login = [&](const std::string& password) {
    return t.post_json("/api/v1/auth/login", {{"email", "zawadi@pwanicrafts.co.ke"},
                                              {"password", password},
                                              {"organization_slug", "savanna-home"}});
  };
  // The password sent with the accept is refused with 401, while the account's own password still
  // works.
  EXPECT_EQ(login("mpya-2026!")->status, 401);
  EXPECT_EQ(login("safari-njema-9")->status, 200);
}

TEST(Invitations, RefusalsTheDialogShows) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto role = agent_role(t, token);
  expect(t, 201, "POST", invitations, token, {{"email", "once@example.co.ke"}, {"role_id", role}});
  struct row {
    json body;
    int status;
    std::string detail;
  };
  // Six malformed addresses and two role problems give 422. An existing member's address, in any
  // case, or a pending duplicate gives 409.
  for (const auto& r : std::vector<row>{
           {{{"email", "no-at-sign.co.ke"}, {"role_id", role}}, 422, "Invalid email address."},
           {{{"email", "two@@example.co.ke"}, {"role_id", role}}, 422, "Invalid email address."},
           {{{"email", "sp ace@example.co.ke"}, {"role_id", role}}, 422, "Invalid email address."},
           {{{"email", "nodot@example"}, {"role_id", role}}, 422, "Invalid email address."},
           {{{"email", "edge@example."}, {"role_id", role}}, 422, "Invalid email address."},
           {{{"email", "@example.co.ke"}, {"role_id", role}}, 422, "Invalid email address."},
           {{{"email", "new@example.co.ke"}}, 422, "Role is required."},
           {{{"email", "new@example.co.ke"}, {"role_id", "nope"}}, 422, "Role not found."},
           {{{"email", "KIPRONO@SavannaHome.co.ke"}, {"role_id", role}},
            409,
            "This email is already a team member."},
           {{{"email", "Once@Example.co.ke"}, {"role_id", role}},
            409,
            "A pending invitation already exists for this email."},
       }) {
    auto res = call(t, "POST", invitations, token, r.body);
    // The body is printed with a failure so the failing row can be identified.
    EXPECT_EQ(res->status, r.status) << r.body.dump();
    EXPECT_EQ(detail_of(res), r.detail) << r.body.dump();
  }
  struct accept_row {
    json body;
    std::string detail;
  };
  // A separate invitation keeps the accept refusals apart from the create refusals above.
  auto made = expect(t, 201, "POST", invitations, token,
                     {{"email", "fresh@example.co.ke"}, {"role_id", role}});
  // Each body drops one name or gives a 5-character password, below the 8-character minimum.
  for (const auto& r : std::vector<accept_row>{
           {{{"last_name", "W"}, {"password", "long-enough"}}, "First name is required."},
           {{{"first_name", "Z"}, {"password", "long-enough"}}, "Last name is required."},
           {{{"first_name", "Z"}, {"last_name", "W"}, {"password", "short"}},
            "Password must be at least 8 characters."},
       }) {
    auto res = call(t, "POST", invitations + "/accept", "", with_token(r.body, made["token"]));
    EXPECT_EQ(res->status, 422);
    EXPECT_EQ(detail_of(res), r.detail);
  }
  EXPECT_EQ(preview(t, made["token"])["status"], "pending");  // refusals used nothing up
  // An invented token gets the same message as a link replaced by a resend.
  EXPECT_EQ(detail_of(call(t, "GET", invitations + "/preview?token=made-up", "")),
            "This invitation link is not valid.");
}

}  // namespace
}  // namespace corvel::testing
