// Malformed requests: a clear 400 or 422, never a 500, and nothing written.
#include <gtest/gtest.h>

#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "support/test_service.hpp"

namespace corvel::testing {
namespace {

TEST(Input, MalformedBodiesAreRefusedWithNothingWritten) {
  test_service t;
  struct row {
    std::string path;
    std::string body;
    int status;
    std::string detail_start;
  };
  const std::string ok_login = R"("password": "karibu-demo-2026", "organization_slug": "")";
  const row rows[] = {
      {"/api/v1/auth/login", "{\"email\": ", 400, "Request body is not valid JSON"},
      {"/api/v1/auth/login", "not json at all", 400, "Request body is not valid JSON"},
      {"/api/v1/auth/login", "[1, 2]", 422, "Request body must be a JSON object"},
      {"/api/v1/auth/login", "", 422, "email:"},
      {"/api/v1/auth/login", "{\"email\": 5, " + ok_login + "}", 422, "email:"},
      {"/api/v1/auth/login", R"({"email": "wanjiru@savannahome.co.ke"})", 422, "password:"},
      {"/api/v1/auth/login",
       "{\"email\": \"wanjiru@savannahome.co.ke\", " + ok_login + ", \"remember_me\": \"yes\"}",
       422, "remember_me:"},
      {"/api/v1/auth/login",
       R"({"email": "wanjiru@savannahome.co.ke", "password": "karibu-demo-2026", "organization_slug": 7})",
       422, "organization_slug:"},
      {"/api/v1/auth/register", "{\"organization_name\": \"A\\ud800\"}", 400,
       "Request body is not valid JSON"},
      {"/api/v1/auth/register", "\"text\"", 422, "Request body must be a JSON object"},
  };
  for (const auto& r : rows) {
    auto res = t.post(r.path, r.body);
    EXPECT_EQ(res->status, r.status) << r.body;
    EXPECT_EQ(detail_of(res).rfind(r.detail_start, 0), 0u) << r.body << " → " << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  }
  EXPECT_EQ(t.count("sign_ins"), 0);
  EXPECT_EQ(t.count("organizations"), 1);
}

TEST(Input, ServerErrorsUseTheSameJsonShape) {
  test_service t;
  auto unknown = t.get("/api/v1/no-such-thing");
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(detail_of(unknown), "Not found");

  auto huge = t.post("/api/v1/auth/login", std::string(2 * 1024 * 1024, ' '));
  EXPECT_EQ(huge->status, 413);
  EXPECT_EQ(detail_of(huge), "Request body too large");

  // A POST without any body or Content-Length reads as an empty body, at once.
  auto bare = t.client().Post("/api/v1/auth/refresh");
  EXPECT_EQ(bare->status, 401);
}

TEST(Envelopes, PagedListsCountPagesFromOne) {
  auto request = [](const std::string& page, const std::string& size) {
    httplib::Request req;
    if (!page.empty()) req.params.emplace("page", page);
    if (!size.empty()) req.params.emplace("page_size", size);
    return req;
  };
  const auto p = http::read_page(request("3", "20"));
  EXPECT_EQ(p.offset(), 40);
  const auto page = http::paged(json::array({1}), 41, p);
  EXPECT_EQ(page,
            (json{{"items", {1}}, {"total", 41}, {"page", 3}, {"page_size", 20}, {"pages", 3}}));
  EXPECT_EQ(http::paged(json::array(), 0, http::read_page(request("", "")))["pages"], 0);
  EXPECT_EQ(http::read_page(request("", "")).page_size, 20);

  for (const auto& [page_text, size_text, field] :
       {std::tuple{"0", "", "page"}, std::tuple{"x", "", "page"},
        std::tuple{"1", "101", "page_size"}, std::tuple{"1", "2.5", "page_size"}}) {
    try {
      static_cast<void>(http::read_page(request(page_text, size_text)));
      ADD_FAILURE() << page_text << '/' << size_text;
    } catch (const http::api_error& e) {
      EXPECT_EQ(e.get().status, 422);
      EXPECT_EQ(e.get().detail.rfind(std::string(field) + ":", 0), 0u) << e.get().detail;
    }
  }
}

TEST(Envelopes, CursorPagesHaveNoCursorAfterTheLast) {
  EXPECT_EQ(http::cursor_page(json::array({1, 2}), true, "abc"),
            (json{{"items", {1, 2}}, {"has_more", true}, {"next_cursor", "abc"}}));
  EXPECT_TRUE(http::cursor_page(json::array(), false, "abc")["next_cursor"].is_null());
}

}  // namespace
}  // namespace corvel::testing
