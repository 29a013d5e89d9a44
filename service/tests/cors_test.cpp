// Cross-origin calls: the allow-list, preflights, and the refresh cookie's SameSite.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace corvel::testing {
namespace {

httplib::Result preflight(const test_service& t, const std::string& origin) {
  return t.client().Options("/api/v1/auth/login",
                            {{"Origin", origin},
                             {"Access-Control-Request-Method", "POST"},
                             {"Access-Control-Request-Headers", "content-type"}});
}

json login_body() {
  return {{"email", owner},
          {"password", demo_password},
          {"organization_slug", ""},
          {"remember_me", true}};
}

// The settings hook adds one extra network origin to the allow-list. The loop checks it alongside
// the built-in origins and the service's own t.origin(), so losing either the fixed or the
// configured entries fails here.
TEST(Cors, PreflightsFromAllowedOriginsAreAnswered) {
  test_service t([](settings& s) { s.allowed_origins = {"http://192.168.1.20:5173"}; });
  for (const auto& origin :
       {std::string("corvel://localhost"), std::string("http://127.0.0.1:1420"),
        std::string("http://localhost:1420"), t.origin(),
        std::string("http://192.168.1.20:5173")}) {
    auto res = preflight(t, origin);
    EXPECT_EQ(res->status, 204) << origin;
    // The origin comes back exactly as sent, not as a wildcard, because browsers reject a wildcard
    // when Allow-Credentials is true.
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), origin);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Credentials"), "true");
    EXPECT_NE(res->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
              std::string::npos);
    EXPECT_NE(res->get_header_value("Access-Control-Allow-Headers").find("Content-Type"),
              std::string::npos);
    EXPECT_NE(res->get_header_value("Access-Control-Allow-Methods").find("PATCH"),
              std::string::npos);
    // Vary: Origin stops caches from reusing an answer made for one origin for a different one.
    EXPECT_EQ(res->get_header_value("Vary"), "Origin");
  }
}

TEST(Cors, ForeignOriginsGetNoCorsHeadersAndCannotChangeAnything) {
  test_service t;
  // The refused origins are an unrelated host, the literal "null" origin, and loopback on a port
  // outside the list. Matching must therefore compare the whole origin, not only the host.
  for (const auto& origin : {"https://evil.example", "null", "http://127.0.0.1:9999"}) {
    auto pre = preflight(t, origin);
    EXPECT_EQ(pre->status, 403) << origin;
    EXPECT_FALSE(pre->has_header("Access-Control-Allow-Origin"));

    // The refusal must come before the handler runs: a 403, with no refresh cookie set.
    auto login = t.post_json("/api/v1/auth/login", login_body(), {{"Origin", origin}});
    EXPECT_EQ(login->status, 403) << origin;
    EXPECT_FALSE(login->has_header("Set-Cookie"));
    EXPECT_FALSE(login->has_header("Access-Control-Allow-Origin"));
  }
  // A zero count proves that none of the refused logins got as far as recording a sign-in.
  EXPECT_EQ(t.count("sign_ins"), 0);

  // A read still answers (the browser hides it from the page), but never with CORS headers.
  const auto token = t.sign_in(owner).access_token;
  // A plain read from a foreign origin is still served. Only the CORS headers are withheld, and
  // Vary still names Origin because the answer differs by origin.
  auto read = t.get("/api/v1/auth/me", token, {{"Origin", "https://evil.example"}});
  EXPECT_FALSE(read->has_header("Access-Control-Allow-Origin"));
  EXPECT_EQ(read->get_header_value("Vary"), "Origin");
  auto allowed = t.get("/api/v1/auth/me", token, {{"Origin", "corvel://localhost"}});
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "corvel://localhost");
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Credentials"), "true");
}

// Only the custom-scheme origin is cross-site to the service, so only it needs SameSite=None. The
// service's own origin, the loopback dev origin and a request with no Origin all get Lax.
TEST(Cors, RefreshCookieSameSiteSuitsTheCallingPage) {
  test_service t;
  struct row {
    std::string origin;  // empty: no Origin header (curl, same-origin GET)
    std::string same_site;
  };
  for (const auto& r : {row{"corvel://localhost", "SameSite=None"}, row{t.origin(), "SameSite=Lax"},
                        row{"http://127.0.0.1:1420", "SameSite=Lax"}, row{"", "SameSite=Lax"}}) {
    httplib::Headers headers;
    // An empty origin means the header is left out entirely, not sent empty.
    if (!r.origin.empty()) headers.emplace("Origin", r.origin);
    auto res = t.post_json("/api/v1/auth/login", login_body(), headers);
    ASSERT_EQ(res->status, 200) << r.origin;
    const auto cookie = res->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find(r.same_site), std::string::npos) << r.origin << ": " << cookie;
    // The service speaks plain HTTP; a Secure cookie would be dropped by the web view.
    EXPECT_EQ(cookie.find("Secure"), std::string::npos) << cookie;

    // The refresh sends only the cookie's value under its name. A row without an origin sends the
    // service's own origin, so every row shows that the cookie it received is accepted for
    // rotation.
    auto rotated = t.post("/api/v1/auth/refresh", "", {},
                          {{"Origin", r.origin.empty() ? t.origin() : r.origin},
                           {"Cookie", "corvel_refresh=" + cookie_value(cookie, "corvel_refresh")}});
    EXPECT_EQ(rotated->status, 200);
  }
}

}  // namespace
}  // namespace corvel::testing
