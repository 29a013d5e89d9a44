// Malformed requests: a clear 400 or 422, never a 500, and nothing written.
#include <gtest/gtest.h>

#include <functional>

#include "http/body.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "support/calls.hpp"
#include "support/test_service.hpp"
#include "util/clock.hpp"

namespace corvel::testing {
namespace {

// Each row posts a raw body rather than one built from JSON, so broken syntax reaches the server
// exactly as typed. A row passes when the status matches, the problem detail begins with the
// expected text and the answer is JSON. Afterwards no sign-in was recorded and the organizations
// table still holds its single starting row, so neither the refused logins nor the refused
// registrations wrote anything.
TEST(Input, MalformedBodiesAreRefusedWithNothingWritten) {
  test_service t;
  // detail_start is checked as a prefix, so a field name with its colon, such as "email:", accepts
  // whatever wording follows it.
  struct row {
    std::string path;
    std::string body;
    int status;
    std::string detail_start;
  };
  // A fragment with no braces, spliced into whole bodies below, so a row differs from a working
  // login only in the field it names.
  const std::string ok_login = R"("password": "karibu-demo-2026", "organization_slug": "")";
  // This is how the statuses divide. A body that cannot be parsed (cut short, not JSON at all, or
  // a lone surrogate escape) gets 400. Parsed JSON of the wrong shape or type gets 422. An empty
  // body is not treated as a syntax error: it fails on email, and the row holding only an email
  // shows that email is checked before password.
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
    // rfind with a start position of 0 can only match at the start, so it returns 0 when the
    // detail begins with detail_start and npos otherwise; the whole answer body is printed on
    // failure.
    EXPECT_EQ(detail_of(res).rfind(r.detail_start, 0), 0u) << r.body << " → " << res->body;
    // Refusals carry the JSON content type too, whichever of the two statuses they get.
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  }
  // Counted once after every row, so a single write by any row would raise one of these figures.
  EXPECT_EQ(t.count("sign_ins"), 0);
  EXPECT_EQ(t.count("organizations"), 1);
}

// Text with NUL or another control character is refused before it reaches a query or a row,
// wherever it comes in; tab and line feed pass only in multi-line fields.
TEST(Input, ControlCharactersAreRefusedWhereverTextComesIn) {
  using namespace std::string_literals;  // "\0"s keeps the NUL and what follows it
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // The customer found by search supplies the id used in the notes path and in the row that
  // appends a NUL to a path segment.
  const auto customer =
      expect(t, 200, "GET", "/api/v1/customers?search=Wanjiku", token)["items"][0]["id"]
          .get<std::string>();
  // A conversation whose customer wrote within the last day, so a reply may go.
  std::string conversation;
  // Now as ISO text with milliseconds, so that, given window_expires_at uses the same form,
  // comparing the two as text orders instants.
  const auto now = iso_time_ms(t.app().clock.now_ms());
  const auto listed = expect(t, 200, "GET", "/api/v1/conversations?limit=100", token);
  // Keeps the first match only: once conversation is set, the empty() check skips the rest, and a
  // null window_expires_at fails is_string and is passed over.
  for (const auto& c : listed["items"])
    if (conversation.empty() && c["window_expires_at"].is_string() && c["window_expires_at"] > now)
      conversation = c["id"];
  // A real tag id goes first in the list, so only index 1 of tag_ids is at fault and the detail
  // must name tag_ids[1].
  const auto tag = expect(t, 200, "GET", "/api/v1/tags", token)[0]["id"].get<std::string>();
  const json new_customer{{"display_name", "Amina Hassan"}, {"primary_phone", "+254733000111"}};
  // Copies the valid customer body and sets one field, so each row below is refused or accepted
  // for that field alone.
  const auto with = [&](const std::string& field, json value) {
    auto body = new_customer;
    body[field] = std::move(value);
    return body;
  };

  struct row {
    std::string method;
    std::string path;
    json body;
    int status;
    std::string detail_start;  // for a refusal
  };
  const std::string notes = "/api/v1/customers/" + customer + "/notes";
  const std::string messages = "/api/v1/conversations/" + conversation + "/messages";
  // The rows cover every way text comes in. That includes query parameters the route reads and
  // ones it ignores (utm, note), a path segment, top-level and nested JSON fields, a JSON key and
  // login credentials. Tab is refused in search and in a single-line name, and CR is refused even
  // in a note body. A bad key has no field to name, so its detail starts with "Request body:".
  const std::vector<row> rows{
      // Query parameters, read or not by the route; C0, DEL and C1 alike.
      {"GET", "/api/v1/customers?search=a%00b", nullptr, 400, "search:"},
      {"GET", "/api/v1/conversations?search=%1B%5B31m", nullptr, 400, "search:"},
      {"GET", "/api/v1/customers?search=a%09b", nullptr, 400, "search:"},
      {"GET", "/api/v1/customers?page=1&utm=x%7F", nullptr, 400, "utm:"},
      {"GET", "/api/v1/audit?note=%C2%85", nullptr, 400, "note:"},
      // A path segment.
      {"GET", "/api/v1/customers/" + customer + "%00", nullptr, 400, "id:"},
      // JSON fields, nested ones named by their place.
      {"POST", "/api/v1/customers", with("display_name", "Amina\0 Hassan"s), 400, "display_name:"},
      {"POST", "/api/v1/customers", with("display_name", "Amina\tHassan"), 400, "display_name:"},
      {"POST", "/api/v1/customers", with("tag_ids", {tag, "x\u0007"}), 400, "tag_ids[1]:"},
      {"POST", "/api/v1/customers",
       with("custom_fields", {{{"label", "City"}, {"value", "Kisumu\u0085"}}}), 400,
       "custom_fields[0].value:"},
      {"POST", "/api/v1/customers", with("custom_fields", {{{"label", "Ci\nty"}}}), 400,
       "custom_fields[0].label:"},
      {"POST", "/api/v1/customers", with("note", "Called\u001b twice"), 400, "note:"},
      {"POST", "/api/v1/customers", {{"display\u0001name", "Amina"}}, 400, "Request body:"},
      {"POST",
       "/api/v1/auth/login",
       {{"email", "wanjiru@savannahome.co.ke\0"s}, {"password", "karibu-demo-2026"}},
       400,
       "email:"},
      {"POST",
       "/api/v1/auth/login",
       {{"email", "wanjiru@savannahome.co.ke"}, {"password", "karibu-demo\0-2026"s}},
       400,
       "password:"},
      {"POST", notes, {{"body", "Line one\r\nLine two"}}, 400, "body:"},
      {"POST", messages, {{"body", "Habari\0"s}}, 400, "body:"},
      {"POST",
       "/api/v1/conversations/" + conversation + "/assign",
       {{"membership_id", "m\0"s}},
       400,
       "membership_id:"},
      // Multi-line text keeps its tabs and line feeds.
      {"POST", notes, {{"body", "Prefers delivery:\n\t- Saturdays\n\t- after 2 pm"}}, 201, ""},
      {"POST", messages, {{"body", "Habari!\nYour order is ready."}}, 201, ""},
      {"POST", "/api/v1/customers", with("note", "First call:\n\tasked for the catalogue"), 201,
       ""},
  };
  // Counts are taken after setup and before the rows, so the checks below compare only what the
  // rows wrote.
  const auto customers_before = t.count("customers");
  const auto notes_before = t.count("customer_notes");
  const auto messages_before = t.count("messages");
  const auto sign_ins_before = t.count("sign_ins");
  for (const auto& r : rows) {
    auto res = call(t, r.method, r.path, token, r.body);
    // Stops the test when no response came back, since res is dereferenced on the next line.
    ASSERT_TRUE(res) << r.path;
    EXPECT_EQ(res->status, r.status)
        << r.method << ' ' << r.path << ' ' << r.body.dump() << " → " << res->body;
    // Accepted rows carry an empty detail_start, so only refusals check the detail prefix.
    if (r.status >= 400) {
      EXPECT_EQ(detail_of(res).rfind(r.detail_start, 0), 0u) << r.path << " → " << res->body;
    }
  }
  // Only the accepted rows wrote, and what they wrote is the text as sent.
  EXPECT_EQ(t.count("customers"), customers_before + 1);
  // Only one post to the notes path was accepted, so the counts show the accepted customer's note
  // field also wrote a customer_notes row.
  EXPECT_EQ(t.count("customer_notes"), notes_before + 2);
  EXPECT_EQ(t.count("messages"), messages_before + 1);
  // Both login rows were refused, so no sign-in is added beyond those made before the rows.
  EXPECT_EQ(t.count("sign_ins"), sign_ins_before);
  const auto stored = expect(t, 200, "GET", "/api/v1/customers/" + customer, token);
  // The accepted note comes back with its tabs and line feeds unchanged: the check refuses text
  // but does not strip or rewrite it.
  EXPECT_EQ(stored["notes"][0]["body"], "Prefers delivery:\n\t- Saturdays\n\t- after 2 pm");
}

// The body reader on its own: each kind of field, read from a real request body, refused with
// the status and the field named as every route refuses it.
TEST(Input, BodyReaderRefusesWithOneWordingNamingTheField) {
  // Wraps a bare httplib::Request holding only the body and hands the parsed reader to one field
  // reader. Any refusal leaves as an http::api_error, whether raised while reading the body or
  // while reading the field.
  const auto read = [](const std::string& text, const std::function<void(const http::body&)>& f) {
    httplib::Request req;
    req.body = text;
    f(http::body(req));
  };
  using reader = std::function<void(const http::body&)>;
  struct row {
    std::string body;
    reader field;
    int status;  // 0: accepted
    std::string detail;
  };
  // Text is trimmed before it is checked, so a five-letter value padded with blanks passes a limit
  // of 5. Length counts characters, so a five-letter word with an accented first letter passes,
  // though it is longer than five in UTF-8 bytes.
  const reader name = [](const http::body& b) { static_cast<void>(b.text("name", {.max = 5})); };
  // With trim off, the leading blank counts, so " ab" meets the minimum of 3. A value made only of
  // spaces, tabs or line feeds is still treated as missing.
  const reader secret = [](const http::body& b) {
    static_cast<void>(b.text("secret", {.min = 3, .trim = false}));
  };
  // Only a JSON integer from 1 to 9 passes. The values 2.0, a numeric string and
  // 18446744073709551615, too large for a signed 64-bit integer, all get the same range message,
  // and a missing field is required.
  const reader count = [](const http::body& b) { static_cast<void>(b.number("count", 1, 9)); };
  // For readers given a default, null reads the same as absent: size and kind are null, while on,
  // ids and note are missing, and each reader returns its default.
  const reader size = [](const http::body& b) {
    EXPECT_EQ(b.number("size", 1, 9, 4), 4);
    EXPECT_EQ(b.choice("kind", {"a", "b"}, "b"), "b");
    EXPECT_TRUE(b.flag("on", true));
    EXPECT_TRUE(b.ids("ids", 3).empty());
    EXPECT_FALSE(b.optional_text("note"));
  };
  // Without a default the value must be one of the listed strings; a number gets the same one-of
  // message as an unknown string.
  const reader kind = [](const http::body& b) { static_cast<void>(b.choice("kind", {"a", "b"})); };
  // A flag must be a JSON boolean, so the string "true" is refused.
  const reader on = [](const http::body& b) { static_cast<void>(b.flag("on", false)); };
  // Duplicates collapse before the limit is checked: x, y, x holds two distinct ids and passes a
  // limit of 2, while three distinct ids do not. An empty id, or a lone string in place of a list,
  // is refused.
  const reader ids = [](const http::body& b) { EXPECT_EQ(b.ids("ids", 2).size(), 2u); };
  // Each element of rows is read as a body of its own, and its refusals name their place, as in
  // rows[1].label. A non-object element or a non-list value gets 422, while a control character
  // gets 400, the same status the routes give.
  const reader rows_of = [](const http::body& b) {
    for (const auto& item : b.objects("rows")) static_cast<void>(item.text("label"));
  };
  const std::vector<row> rows{
      {R"({"name": "  Amina "})", name, 0, ""},
      {R"({"name": "   "})", name, 422, "name: is required"},
      {R"({"name": null})", name, 422, "name: is required"},
      {R"({"name": 7})", name, 422, "name: must be a string"},
      {R"({"name": "Wanjiku"})", name, 422, "name: must be at most 5 characters"},
      {R"({"name": "Ámina"})", name, 0, ""},  // characters, not bytes
      {R"({"secret": " ab"})", secret, 0, ""},
      // Kept as typed, yet blanks alone are no text.
      {R"({"secret": "    "})", secret, 422, "secret: is required"},
      {R"({"secret": "\t\n "})", secret, 422, "secret: is required"},
      {R"({"secret": "ab"})", secret, 422, "secret: must be at least 3 characters"},
      {R"({"count": 9})", count, 0, ""},
      {R"({"count": 10})", count, 422, "count: must be a whole number from 1 to 9"},
      {R"({"count": 2.0})", count, 422, "count: must be a whole number from 1 to 9"},
      {R"({"count": "3"})", count, 422, "count: must be a whole number from 1 to 9"},
      {R"({"count": 18446744073709551615})", count, 422,
       "count: must be a whole number from 1 to 9"},
      {R"({})", count, 422, "count: is required"},
      {R"({"size": null, "kind": null})", size, 0, ""},
      {R"({"kind": "c"})", kind, 422, "kind: must be one of a, b"},
      {R"({"kind": 1})", kind, 422, "kind: must be one of a, b"},
      {R"({"on": "true"})", on, 422, "on: must be true or false"},
      {R"({"ids": ["x", "y", "x"]})", ids, 0, ""},
      {R"({"ids": ["x", "y", "z"]})", ids, 422, "ids: may hold at most 2 ids"},
      {R"({"ids": ["x", ""]})", ids, 422, "ids: must be a list of ids"},
      {R"({"ids": "x"})", ids, 422, "ids: must be a list of ids"},
      {R"({"rows": [{"label": "a"}, {"label": " "}]})", rows_of, 422, "rows[1].label: is required"},
      {R"({"rows": [{"label": "a"}, 3]})", rows_of, 422, "rows[1]: must be an object"},
      {R"({"rows": {"label": "a"}})", rows_of, 422, "rows: must be a list of objects"},
      {R"({"rows": [{"label": "a\u0000"}]})", rows_of, 400,
       "rows[0].label: must not contain control characters"},
  };
  // An accepted row must have expected status 0. A refused one must match both the status and the
  // whole detail exactly, not just a prefix as in the route tests.
  for (const auto& r : rows) {
    try {
      read(r.body, r.field);
      EXPECT_EQ(r.status, 0) << r.body << " was accepted";
    } catch (const http::api_error& e) {
      EXPECT_EQ(e.get().status, r.status) << r.body;
      EXPECT_EQ(e.get().detail, r.detail) << r.body;
    }
  }
}

// A time names an instant only with its zone; read, it is UTC with milliseconds, the one form
// every stored time has, so comparing stored text compares instants.
TEST(Input, InstantsAreReadWithTheirZoneIntoUtc) {
  // Accepted: T, t or a space as separator, Z or z, offsets with or without a colon, and seconds
  // optional, with any fraction cut to milliseconds. So 11:15+03:00 is 08:15Z, 23:15-09:00 on 1
  // March is 08:15Z on 2 March, and 02:00+03:00 on 1 January falls in the previous year. Refused:
  // no zone, date only, two zones, 29 February in 2025, month 13, hour 24, minute 60, a bare dot,
  // a one-digit or 24-hour offset, unpadded fields and a leading blank.
  const std::vector<std::pair<std::string, std::string>> rows{
      {"2026-03-02T08:15:00Z", "2026-03-02T08:15:00.000Z"},
      {"2026-03-02T11:15:00+03:00", "2026-03-02T08:15:00.000Z"},
      {"2026-03-02T11:15:00+0300", "2026-03-02T08:15:00.000Z"},
      {"2026-03-01T23:15:00-09:00", "2026-03-02T08:15:00.000Z"},
      {"2026-03-02t08:15z", "2026-03-02T08:15:00.000Z"},
      {"2026-03-02 08:15:00.5Z", "2026-03-02T08:15:00.500Z"},
      {"2026-03-02T08:15:00.123456Z", "2026-03-02T08:15:00.123Z"},
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00.000Z"},
      {"2026-01-01T02:00:00+03:00", "2025-12-31T23:00:00.000Z"},
      {"2026-03-02T08:15:00", ""},  // local time: which one?
      {"2026-03-02", ""},
      {"2026-03-02T08:15Z+03:00", ""},
      {"2025-02-29T00:00:00Z", ""},
      {"2026-13-02T08:15:00Z", ""},
      {"2026-03-02T24:00:00Z", ""},
      {"2026-03-02T08:60:00Z", ""},
      {"2026-03-02T08:15:00.Z", ""},
      {"2026-03-02T08:15:00+3", ""},
      {"2026-03-02T08:15:00+24:00", ""},
      {"2026-3-2T08:15:00Z", ""},
      {" 2026-03-02T08:15:00Z", ""},
      {"", ""},
  };
  for (const auto& [typed, stored] : rows) {
    httplib::Request req;
    // The typed text goes in as a JSON string value, so the reader sees it exactly as listed.
    req.body = json{{"due_at", typed}}.dump();
    try {
      const auto instant = http::body(req).optional_instant("due_at");
      // Reaching here means the text was accepted, so it must yield an instant.
      ASSERT_TRUE(instant.has_value()) << typed;
      EXPECT_EQ(iso_time_ms(*instant), stored) << typed;
    } catch (const http::api_error& e) {
      // Rows whose expected stored form is blank must be refused, with 422 and a detail naming
      // due_at.
      EXPECT_EQ(stored, "") << typed << " was refused";
      EXPECT_EQ(e.get().status, 422) << typed;
      EXPECT_EQ(e.get().detail.rfind("due_at: must be a date and time with its time zone", 0), 0u)
          << e.get().detail;
    }
  }
  // A JSON null reads as no instant rather than as a refusal.
  httplib::Request empty;
  empty.body = R"({"due_at": null})";
  EXPECT_FALSE(http::body(empty).optional_instant("due_at"));
}

// Errors raised outside any field reader, by routing and by the body size limit, still come back
// as a problem body with a detail.
TEST(Input, ServerErrorsUseTheSameJsonShape) {
  test_service t;
  auto unknown = t.get("/api/v1/no-such-thing");
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(detail_of(unknown), "Not found");

  // 2 MiB of spaces is over the size limit, so it is refused as too large rather than read as
  // JSON.
  auto huge = t.post("/api/v1/auth/login", std::string(2 * 1024 * 1024, ' '));
  EXPECT_EQ(huge->status, 413);
  EXPECT_EQ(detail_of(huge), "Request body too large");

  // A POST without any body or Content-Length reads as an empty body, at once.
  auto bare = t.client().Post("/api/v1/auth/refresh");
  // Refused as unauthenticated: the empty body reached the refresh route instead of stalling or
  // being refused as malformed.
  EXPECT_EQ(bare->status, 401);
}

TEST(Envelopes, PagedListsCountPagesFromOne) {
  auto request = [](const std::string& page, const std::string& size) {
    httplib::Request req;
    if (!page.empty()) req.params.emplace("page", page);
    if (!size.empty()) req.params.emplace("page_size", size);
    return req;
  };
  // Pages count from 1, so page 3 at 20 a page skips (3 − 1) × 20 = 40 rows.
  const auto p = http::read_page(request("3", "20"));
  EXPECT_EQ(p.offset(), 40);
  // pages is the total divided by the page size, rounded up: 41 rows at 20 a page make 3 pages.
  const auto page = http::paged(json::array({1}), 41, p);
  EXPECT_EQ(page,
            (json{{"items", {1}}, {"total", 41}, {"page", 3}, {"page_size", 20}, {"pages", 3}}));
  // No rows means 0 pages, not 1; with neither parameter the page size defaults to 20.
  EXPECT_EQ(http::paged(json::array(), 0, http::read_page(request("", "")))["pages"], 0);
  EXPECT_EQ(http::read_page(request("", "")).page_size, 20);

  // Page 0, a non-number, a size of 101 and a fractional size are each refused with 422 and a
  // detail naming the parameter.
  for (const auto& [page_text, size_text, field] :
       {std::tuple{"0", "", "page"}, std::tuple{"x", "", "page"},
        std::tuple{"1", "101", "page_size"}, std::tuple{"1", "2.5", "page_size"}}) {
    try {
      static_cast<void>(http::read_page(request(page_text, size_text)));
      // Reached only if read_page accepted one of the bad values.
      ADD_FAILURE() << page_text << '/' << size_text;
    } catch (const http::api_error& e) {
      EXPECT_EQ(e.get().status, 422);
      EXPECT_EQ(e.get().detail.rfind(std::string(field) + ":", 0), 0u) << e.get().detail;
    }
  }
}

TEST(Envelopes, CursorPagesHaveNoCursorAfterTheLast) {
  // next_cursor is null when has_more is false, even though a cursor is passed in.
  EXPECT_EQ(http::cursor_page(json::array({1, 2}), true, "abc"),
            (json{{"items", {1, 2}}, {"has_more", true}, {"next_cursor", "abc"}}));
  EXPECT_TRUE(http::cursor_page(json::array(), false, "abc")["next_cursor"].is_null());
}

// Browsers offer Brotli, which the HTTP library would use at its slowest setting (tens of
// milliseconds for a page of records); they are answered with gzip, and a peer that offers
// only Brotli gets the answer as it is.
TEST(Input, LargeAnswersAreCompressedWithGzipEvenWhenBrotliIsOffered) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // A full page of 100 customers, large enough to be compressed.
  const std::string page = "/api/v1/customers?page=1&page_size=100";
  // An offer listing gzip among others gets gzip; an offer of Brotli alone gets no
  // Content-Encoding, read here as an empty header value.
  const std::pair<const char*, const char*> rows[] = {
      {"gzip, deflate, br, zstd", "gzip"},
      {"br", ""},
      {"gzip", "gzip"},
  };
  for (const auto& [offered, used] : rows) {
    auto client = t.client();
    // Keeps the answer as it was sent, so the encoding the server chose is what reaches the
    // checks.
    client.set_decompress(false);
    const auto res =
        client.Get(page, {{"Authorization", "Bearer " + token}, {"Accept-Encoding", offered}});
    ASSERT_TRUE(res) << offered;
    EXPECT_EQ(res->status, 200) << offered;
    EXPECT_EQ(res->get_header_value("Content-Encoding"), used) << offered;
  }
}

}  // namespace
}  // namespace corvel::testing
