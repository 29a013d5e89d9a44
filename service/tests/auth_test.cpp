// Sign-in, the bearer token, refresh with rotation, and sign-out, against the real service.
#include <gtest/gtest.h>

#include "support/calls.hpp"
#include "support/test_service.hpp"

namespace corvel::testing {
namespace {

// Sign-in request body with an empty organization_slug. remember_me defaults to true, which the
// cookie lifetime checks below rely on.
json login_body(const std::string& email, const std::string& password, bool remember = true) {
  return {{"email", email},
          {"password", password},
          {"organization_slug", ""},
          {"remember_me", remember}};
}

// The address is typed with surrounding spaces and mixed case, yet sign-in succeeds and /auth/me
// reports it trimmed and lower-cased.
TEST(SignIn, IssuesATokenThatDescribesTheCaller) {
  test_service t;
  auto res =
      t.post_json("/api/v1/auth/login", login_body("  Wanjiru@SavannaHome.co.ke ", demo_password));
  ASSERT_EQ(res->status, 200) << res->body;
  const auto token = body_of(res)["access_token"].get<std::string>();
  EXPECT_EQ(body_of(res)["token_type"], "bearer");
  // 900 seconds is 15 minutes, the lifetime that the clock steps in later tests are measured
  // against.
  EXPECT_EQ(body_of(res)["expires_in"], 900);

  const auto cookie = res->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("Path=/api/v1/auth"), std::string::npos);
  // 2592000 seconds is 30 days.
  EXPECT_NE(cookie.find("Max-Age=2592000"), std::string::npos) << "remember_me keeps the cookie";

  auto me = body_of(t.get("/api/v1/auth/me", token));
  EXPECT_EQ(me["display_name"], "Wanjiru Kamau");
  EXPECT_EQ(me["first_name"], "Wanjiru");
  EXPECT_EQ(me["last_name"], "Kamau");
  EXPECT_EQ(me["email"], "wanjiru@savannahome.co.ke");
  EXPECT_EQ(me["role_type"], "owner");
  EXPECT_EQ(me["organization_name"], "Savanna Home & Living");
  EXPECT_FALSE(me["organization_id"].get<std::string>().empty());
  EXPECT_FALSE(me["id"].get<std::string>().empty());
  // The owner holds every catalogue key, in catalogue order.
  EXPECT_EQ(me["permissions"].get<std::vector<std::string>>(), catalogue_keys());
}

TEST(SignIn, WithoutRememberMeTheCookieLastsTheBrowserSession) {
  test_service t;
  auto session = t.sign_in(agent, false);
  // With no Max-Age the cookie ends with the browser session, yet a refresh cookie is still
  // issued.
  EXPECT_EQ(session.set_cookie.find("Max-Age"), std::string::npos) << session.set_cookie;
  EXPECT_FALSE(session.refresh_cookie.empty());
}

// An existing address with a wrong password and an unknown address must get the same status, the
// same detail and no cookie, so the answer does not show which addresses exist.
TEST(SignIn, WrongPasswordAndUnknownEmailAnswerAlike) {
  test_service t;
  for (const auto& [email, password] :
       {std::pair{owner, std::string("not-the-password")},
        std::pair{std::string("nobody@savannahome.co.ke"), demo_password}}) {
    auto res = t.post_json("/api/v1/auth/login", login_body(email, password));
    EXPECT_EQ(res->status, 401) << email;
    EXPECT_EQ(detail_of(res), "Invalid credentials") << email;
    EXPECT_FALSE(res->has_header("Set-Cookie"));
  }
}

TEST(SignIn, MembersWhoAreNotActiveAreRefused) {
  test_service t;
  struct row {
    std::string email;
    int status;
    std::string detail_part;
  };
  // Suspended and deactivated members get 403 with their status named; an invited member is
  // answered as for bad credentials.
  for (const auto& r : {row{"chebet@savannahome.co.ke", 403, "suspended"},
                        row{"juma@savannahome.co.ke", 403, "deactivated"},
                        // An invited person has no password yet.
                        row{"fatuma@savannahome.co.ke", 401, "Invalid credentials"}}) {
    auto res = t.post_json("/api/v1/auth/login", login_body(r.email, demo_password));
    EXPECT_EQ(res->status, r.status) << r.email;
    EXPECT_NE(detail_of(res).find(r.detail_part), std::string::npos) << detail_of(res);
  }
}

TEST(SignIn, NamingAnOrganizationChoosesTheMembership) {
  test_service t;
  auto json = login_body(manager, demo_password);
  // A slug the manager belongs to selects that membership; an unknown slug is refused with 403 and
  // named in the detail.
  json["organization_slug"] = "savanna-home";
  EXPECT_EQ(t.post_json("/api/v1/auth/login", json)->status, 200);
  json["organization_slug"] = "someone-else";
  auto res = t.post_json("/api/v1/auth/login", json);
  EXPECT_EQ(res->status, 403);
  EXPECT_NE(detail_of(res).find("someone-else"), std::string::npos);
}

TEST(SignIn, RepeatedFailuresForOneAddressAreRefused) {
  // With the limit at 3, the three wrong guesses below reach it for the owner's address.
  test_service t([](settings& s) { s.login_max_failures = 3; });
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(
        t.post_json("/api/v1/auth/login", login_body(owner, "guess-" + std::to_string(i)))->status,
        401);

  // Even the right password is refused now, and the answer says when to come back.
  auto res = t.post_json("/api/v1/auth/login", login_body(owner, demo_password));
  // Retry-After must parse as a positive number of seconds.
  EXPECT_EQ(res->status, 429);
  EXPECT_NE(detail_of(res).find("Too many failed sign-in attempts"), std::string::npos);
  EXPECT_GT(std::stoi(res->get_header_value("Retry-After")), 0);

  // Other addresses are not affected; the address is free again after the window.
  EXPECT_EQ(t.post_json("/api/v1/auth/login", login_body(manager, demo_password))->status, 200);
  // One second past 15 minutes after the failures, the address is free again.
  t.app().clock.advance(15 * 60 + 1);
  EXPECT_EQ(t.post_json("/api/v1/auth/login", login_body(owner, demo_password))->status, 200);
}

// Missing, unknown and expired tokens each get their own detail, and a missing one also carries
// the WWW-Authenticate: Bearer header.
TEST(Token, RefusalsAreWordedSoTheClientCanTellThemApart) {
  test_service t;
  auto session = t.sign_in(owner);

  auto missing = t.get("/api/v1/auth/me");
  EXPECT_EQ(missing->status, 401);
  EXPECT_EQ(detail_of(missing), "Not authenticated");
  EXPECT_EQ(missing->get_header_value("WWW-Authenticate"), "Bearer");

  auto unknown = t.get("/api/v1/auth/me", "made-up-token");
  EXPECT_EQ(unknown->status, 401);
  EXPECT_EQ(detail_of(unknown), "Invalid token");

  EXPECT_EQ(t.get("/api/v1/auth/me", session.access_token)->status, 200);
  // Advancing by exactly the 900-second lifetime is enough to expire the token.
  t.app().clock.advance(15 * 60);
  auto expired = t.get("/api/v1/auth/me", session.access_token);
  EXPECT_EQ(expired->status, 401);
  EXPECT_EQ(detail_of(expired), "Token expired");
}

TEST(Token, AccessTokenLifetimeComesFromTheSetting) {
  // With the lifetime at 60 seconds, the token still works at 50 and is expired at 60.
  test_service t([](settings& s) { s.access_token_ttl = 60; });
  auto session = t.sign_in(owner);
  // The clock runs on in real time too: keep a margin so a slow machine cannot expire it early.
  t.app().clock.advance(50);
  EXPECT_EQ(t.get("/api/v1/auth/me", session.access_token)->status, 200);
  t.app().clock.advance(10);
  EXPECT_EQ(detail_of(t.get("/api/v1/auth/me", session.access_token)), "Token expired");
}

TEST(Token, OnlyItsHashIsStored) {
  test_service t;
  auto session = t.sign_in(owner);
  auto db = t.app().db.acquire();
  // Both secrets are looked up in both tables, so neither raw value may appear as any stored hash.
  for (const char* sql : {"SELECT COUNT(*) FROM access_tokens WHERE token_hash = ?1",
                          "SELECT COUNT(*) FROM refresh_tokens WHERE token_hash = ?1"}) {
    for (const auto& secret : {session.access_token, session.refresh_cookie}) {
      auto st = db->prepare(sql);
      st.bind_all(secret);
      st.step();
      EXPECT_EQ(st.integer(0), 0) << sql;
    }
  }
}

TEST(Refresh, RotatesTheCookieAndIssuesAWorkingToken) {
  test_service t;
  auto session = t.sign_in(agent);
  // Twenty minutes is past the 15-minute access token, so only the refresh cookie can get a
  // working token.
  t.app().clock.advance(20 * 60);  // the first access token has expired by now

  auto res = t.refresh(session.refresh_cookie);
  ASSERT_EQ(res->status, 200) << res->body;
  const auto token = body_of(res)["access_token"].get<std::string>();
  const auto next_cookie = cookie_value(res->get_header_value("Set-Cookie"), "corvel_refresh");
  EXPECT_FALSE(next_cookie.empty());
  EXPECT_NE(next_cookie, session.refresh_cookie);
  // The rotated cookie keeps the remember_me lifetime of the sign-in it came from.
  EXPECT_NE(res->get_header_value("Set-Cookie").find("Max-Age=2592000"), std::string::npos);
  EXPECT_EQ(body_of(t.get("/api/v1/auth/me", token))["email"], agent);

  // The rotated cookie works in turn.
  EXPECT_EQ(t.refresh(next_cookie)->status, 200);
}

// The first refresh of the first sign-in rotates its cookie, and presenting the old cookie again
// counts as reuse. That ends every token of that sign-in, the freshly rotated ones included, and
// clears the cookie with Max-Age=0.
TEST(Refresh, ReusingARotatedCookieRevokesTheWholeSignIn) {
  test_service t;
  auto stolen = t.sign_in(owner);
  auto other_device = t.sign_in(owner);

  auto first = t.refresh(stolen.refresh_cookie);
  ASSERT_EQ(first->status, 200);
  const auto current_cookie = cookie_value(first->get_header_value("Set-Cookie"), "corvel_refresh");
  const auto current_token = body_of(first)["access_token"].get<std::string>();

  auto reuse = t.refresh(stolen.refresh_cookie);
  EXPECT_EQ(reuse->status, 401);
  EXPECT_NE(detail_of(reuse).find("reuse"), std::string::npos) << detail_of(reuse);
  EXPECT_NE(reuse->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);

  // Everything of that sign-in is dead; the other device's sign-in is untouched.
  EXPECT_EQ(t.refresh(current_cookie)->status, 401);
  EXPECT_EQ(detail_of(t.get("/api/v1/auth/me", current_token)), "Invalid token");
  EXPECT_EQ(detail_of(t.get("/api/v1/auth/me", stolen.access_token)), "Invalid token");
  // The second sign-in of the same user is separate and keeps working.
  EXPECT_EQ(t.get("/api/v1/auth/me", other_device.access_token)->status, 200);
  EXPECT_EQ(t.refresh(other_device.refresh_cookie)->status, 200);
}

TEST(Refresh, RefusesMissingUnknownAndExpiredCookies) {
  // The refresh lifetime is cut to an hour so the expiry case can be reached with one clock step.
  test_service t([](settings& s) { s.session_refresh_ttl = 3600; });
  auto missing = t.post("/api/v1/auth/refresh", "");
  EXPECT_EQ(missing->status, 401);
  EXPECT_NE(detail_of(missing).find("Refresh token"), std::string::npos);
  EXPECT_EQ(detail_of(t.refresh("forged")), "Invalid refresh token");

  auto session = t.sign_in(agent, false);
  // At exactly the refresh lifetime the cookie counts as expired.
  t.app().clock.advance(3600);
  auto expired = t.refresh(session.refresh_cookie);
  EXPECT_EQ(expired->status, 401);
  EXPECT_EQ(detail_of(expired), "Refresh token expired");
}

// Signing out answers 204 with no body and clears the cookie. Afterwards this sign-in's token
// reads as unknown and its cookie as revoked, while another sign-in of the same member goes on.
TEST(SignOut, EndsOnlyThisSignIn) {
  test_service t;
  auto here = t.sign_in(manager);
  auto elsewhere = t.sign_in(manager);

  auto res = t.post("/api/v1/auth/logout", "", here.access_token);
  EXPECT_EQ(res->status, 204);
  EXPECT_TRUE(res->body.empty());
  EXPECT_NE(res->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);

  EXPECT_EQ(detail_of(t.get("/api/v1/auth/me", here.access_token)), "Invalid token");
  EXPECT_EQ(detail_of(t.refresh(here.refresh_cookie)), "Refresh token revoked");
  EXPECT_EQ(t.get("/api/v1/auth/me", elsewhere.access_token)->status, 200);
}

TEST(SignOut, WorksWithTheCookieAloneOnceTheAccessTokenExpired) {
  test_service t;
  auto session = t.sign_in(manager);
  // An hour is past the access token's life, so sign-out must find the sign-in from the refresh
  // cookie alone. With neither token nor cookie it is refused.
  t.app().clock.advance(3600);
  auto res = t.post("/api/v1/auth/logout", "", {},
                    {{"Cookie", "corvel_refresh=" + session.refresh_cookie}});
  EXPECT_EQ(res->status, 204);
  EXPECT_EQ(t.refresh(session.refresh_cookie)->status, 401);
  EXPECT_EQ(t.post("/api/v1/auth/logout", "")->status, 401);
}

// logout-all ends both of the owner's sign-ins, token and cookie alike, and leaves another
// member's sign-in alone.
TEST(SignOut, EverywhereEndsEverySignInOfTheUser) {
  test_service t;
  auto a = t.sign_in(owner);
  auto b = t.sign_in(owner);
  auto someone_else = t.sign_in(agent);

  EXPECT_EQ(t.post("/api/v1/auth/logout-all", "", a.access_token)->status, 204);
  for (const auto& s : {a, b}) {
    EXPECT_EQ(t.get("/api/v1/auth/me", s.access_token)->status, 401);
    EXPECT_EQ(t.refresh(s.refresh_cookie)->status, 401);
  }
  EXPECT_EQ(t.get("/api/v1/auth/me", someone_else.access_token)->status, 200);
}

TEST(Auth, SigningOutOtherSessionsEndsThemAndKeepsThisOne) {
  test_service t;
  auto here = t.sign_in(owner);
  auto laptop = t.sign_in(owner);
  auto phone = t.sign_in(owner, false);
  auto someone_else = t.sign_in(agent);

  // A call with an empty token is refused, and the count of 2 below shows it ended nothing.
  EXPECT_EQ(t.post("/api/v1/auth/logout-others", "", "")->status, 401);
  const auto res = t.post("/api/v1/auth/logout-others", "", here.access_token);
  ASSERT_EQ(res->status, 200);
  // The count of 2 is the laptop and phone sign-ins. This one is kept, so no Set-Cookie is sent to
  // replace or clear its cookie.
  EXPECT_EQ(body_of(res)["sign_ins_ended"], 2);
  EXPECT_FALSE(res->has_header("Set-Cookie"));
  for (const auto& s : {laptop, phone}) {
    EXPECT_EQ(t.get("/api/v1/auth/me", s.access_token)->status, 401);
    EXPECT_EQ(t.refresh(s.refresh_cookie)->status, 401);
  }
  // This sign-in goes on: its token works, and its refresh cookie still renews it.
  EXPECT_EQ(t.get("/api/v1/auth/me", here.access_token)->status, 200);
  const auto renewed = t.refresh(here.refresh_cookie);
  ASSERT_EQ(renewed->status, 200);
  EXPECT_EQ(t.get("/api/v1/auth/me", body_of(renewed)["access_token"].get<std::string>())->status,
            200);
  EXPECT_EQ(t.get("/api/v1/auth/me", someone_else.access_token)->status, 200);

  // Exactly one audit event records the call, with the same count in its metadata.
  const auto events = audit_of(t, here.access_token, "auth.signed_out_others");
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0]["metadata"]["sign_ins_ended"], 2);
  // Nothing else to end: still this one going on.
  EXPECT_EQ(body_of(t.post("/api/v1/auth/logout-others", "", here.access_token))["sign_ins_ended"],
            0);
}

}  // namespace
}  // namespace corvel::testing
