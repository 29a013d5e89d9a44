// Customers and tags on the real service: paging, filters, search, sorting, scoping,
// validation that writes nothing, the audit event of each change, and index-backed lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <tuple>

#include "domains/customers/repository.hpp"
#include "support/calls.hpp"

namespace corvel::testing {
namespace {

// Base path of the customer collection. Queries are appended after "?".
const std::string list = "/api/v1/customers";

// Runs SQL directly on a pooled connection and returns column 0 of the first row. Tests use it to
// get figures that do not depend on the API.
std::int64_t scalar(test_service& t, const std::string& sql) {
  auto db = t.app().db.acquire();
  auto st = db->prepare(sql);
  st.step();
  return st.integer(0);
}

// Every customer the list answers for this query, walking all its pages.
std::vector<json> every_page(const test_service& t, const std::string& token,
                             const std::string& query) {
  std::vector<json> all;
  // Walks pages of 100 from page 1 until the page number reaches the reported page count. An empty
  // query gives "?&page_size=…", which the list accepts. If the count is 0, the walk still stops
  // after page 1.
  for (int page = 1;; ++page) {
    auto body = expect(t, 200, "GET",
                       list + "?" + query + "&page_size=100&page=" + std::to_string(page), token);
    for (const auto& item : body["items"]) all.push_back(item);
    if (page >= body["pages"].get<int>()) break;
  }
  return all;
}

std::string lowered(std::string text) {
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Returns the id of the first tag with this name. On a miss it records a non-fatal failure and
// returns null, so the test continues.
json tag_named(const json& tags, const std::string& name) {
  for (const auto& tag : tags)
    if (tag["name"] == name) return tag["id"];
  ADD_FAILURE() << "no tag " << name;
  return nullptr;
}

// Expects exactly one hit and reports any other total. With no hits it returns an empty object, so
// a caller's ["id"] yields null instead of throwing.
json find_customer(const test_service& t, const std::string& token, const std::string& search) {
  auto body = expect(t, 200, "GET", list + "?search=" + encoded(search), token);
  if (body["total"] != 1) ADD_FAILURE() << search << " found " << body["total"];
  return body["items"].empty() ? json::object() : body["items"][0];
}

TEST(Customers, PagesCountTheWholeMatchInTheAskedOrder) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // The expected total comes from the table itself rather than from the API. The floor of 250
  // guarantees many pages of 8.
  const auto active = scalar(t, "SELECT COUNT(*) FROM customers WHERE is_archived = 0");
  ASSERT_GE(active, 250);

  auto first = expect(t, 200, "GET", list + "?page=1&page_size=8", token);
  EXPECT_EQ(first["total"], active);
  EXPECT_EQ(first["page"], 1);
  EXPECT_EQ(first["page_size"], 8);
  // This is ceiling division: 250 active customers give 257 / 8 = 32 pages.
  EXPECT_EQ(first["pages"], (active + 7) / 8);
  EXPECT_EQ(first["items"].size(), 8u);
  const auto last =
      expect(t, 200, "GET", list + "?page_size=8&page=" + std::to_string((active + 7) / 8), token);
  // Subtracting 1 before dividing makes a full last page count as 8, not 0. With 250 active, 249 /
  // 8 * 8 = 248, leaving 2 items; with 256, it leaves 8.
  EXPECT_EQ(last["items"].size(), static_cast<std::size_t>(active - (active - 1) / 8 * 8));
  // A page past the end is not an error; it just has no items.
  EXPECT_TRUE(expect(t, 200, "GET", list + "?page_size=8&page=999", token)["items"].empty());

  // Walking every page yields each customer once, newest activity first by default.
  const auto all = every_page(t, token, "");
  ASSERT_EQ(static_cast<std::int64_t>(all.size()), active);
  std::set<std::string> ids;
  for (std::size_t i = 0; i < all.size(); ++i) {
    ids.insert(all[i]["id"].get<std::string>());
    if (i > 0) {
      // JSON strings compare lexicographically, so this checks a non-increasing order of
      // last_activity_at as written.
      EXPECT_GE(all[i - 1]["last_activity_at"], all[i]["last_activity_at"]);
    }
  }
  // As many distinct ids as customers proves no customer was repeated or skipped across page
  // boundaries.
  EXPECT_EQ(static_cast<std::int64_t>(ids.size()), active);

  struct order {
    std::string sort;
    std::string field;
    bool descending;
  };
  // A leading '-' asks for descending order; a bare field name sorts ascending.
  for (const auto& o :
       {order{"display_name", "display_name", false}, order{"-display_name", "display_name", true},
        order{"created_at", "created_at", false},
        order{"last_activity_at", "last_activity_at", false}}) {
    auto page = expect(t, 200, "GET", list + "?page_size=50&sort=" + o.sort, token)["items"];
    for (std::size_t i = 1; i < page.size(); ++i) {
      auto a = page[i - 1][o.field].get<std::string>(), b = page[i][o.field].get<std::string>();
      // Names are compared lowercased, so the check expects case-insensitive name order.
      // Timestamps are compared as raw strings.
      if (o.field == "display_name") a = lowered(a), b = lowered(b);
      EXPECT_TRUE(o.descending ? a >= b : a <= b) << o.sort << ": " << a << " / " << b;
    }
  }

  // rfind(field, 0) == 0 is a starts-with test: each refusal must name the bad parameter first.
  // page_size=100 is accepted elsewhere while 101 is refused here.
  for (const auto& [query, field] :
       {std::pair{"?sort=phone", "sort:"}, std::pair{"?page_size=101", "page_size:"},
        std::pair{"?page=0", "page:"}, std::pair{"?lifecycle_status=gold", "lifecycle_status:"},
        std::pair{"?include_archived=maybe", "include_archived:"}}) {
    auto res = call(t, "GET", list + query, token);
    EXPECT_EQ(res->status, 422) << query;
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << detail_of(res);
  }
}

TEST(Customers, FiltersNarrowTheListAndItsTotal) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // Archived customers are included, so each filter's predicate is counted against every customer.
  const auto everyone = every_page(t, token, "include_archived=true");
  const auto tags = expect(t, 200, "GET", "/api/v1/tags", token);
  ASSERT_EQ(tags.size(), 10u);
  const auto mombasa = tag_named(tags, "Mombasa").get<std::string>();
  const auto kiprono = membership_of(t, agent);

  struct filter {
    std::string query;
    std::function<bool(const json&)> keeps;
  };
  const auto active = [](const json& c) { return c["is_archived"] == false; };
  // Each query is paired with the predicate it must match. The default hides archived customers,
  // and lifecycle_status=archived selects by the is_archived flag rather than the status field.
  // "inactive" combined with include_archived also counts archived customers whose status is
  // inactive.
  const std::vector<filter> filters{
      {"", active},
      {"include_archived=true", [](const json&) { return true; }},
      {"lifecycle_status=vip",
       [&](const json& c) { return active(c) && c["lifecycle_status"] == "vip"; }},
      {"lifecycle_status=archived", [](const json& c) { return c["is_archived"] == true; }},
      {"lifecycle_status=inactive&include_archived=true",
       [](const json& c) { return c["lifecycle_status"] == "inactive"; }},
      {"tag_id=" + mombasa,
       [&](const json& c) {
         const auto& ids = c["tag_ids"];
         return active(c) && std::find(ids.begin(), ids.end(), mombasa) != ids.end();
       }},
      {"assigned_membership_id=" + kiprono + "&lifecycle_status=active",
       [&](const json& c) {
         return active(c) && c["assigned_membership_id"] == kiprono &&
                c["lifecycle_status"] == "active";
       }},
  };
  for (const auto& f : filters) {
    const auto expected = std::count_if(everyone.begin(), everyone.end(), f.keeps);
    // Requiring at least one match keeps a filter from passing trivially on a seed that has no
    // such customers.
    EXPECT_GT(expected, 0) << f.query;
    auto body = expect(t, 200, "GET", list + "?page_size=100&" + f.query, token);
    EXPECT_EQ(body["total"], expected) << f.query;
    // With a page size of 100, only the first page's items are checked row by row. The total
    // covers the whole match.
    for (const auto& c : body["items"]) EXPECT_TRUE(f.keeps(c)) << f.query << ": " << c["id"];
  }

  // The tag list counts each tag's customers.
  for (const auto& tag : tags) {
    // The reference set includes archived customers, so each tag's customer_count must count
    // archived holders too.
    const auto holders = std::count_if(everyone.begin(), everyone.end(), [&](const json& c) {
      const auto& ids = c["tag_ids"];
      return std::find(ids.begin(), ids.end(), tag["id"]) != ids.end();
    });
    EXPECT_EQ(tag["customer_count"], holders) << tag["name"];
    EXPECT_EQ(tag["color_token"].get<std::string>().front(), '#');
  }
}

TEST(Customers, SearchFindsNamesPhonesAndEmailsAsPeopleTypeThem) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // Mary Wambui: +254722418305, mary.wambui@gmail.com.
  for (const std::string typed :
       {"Mary Wambui", "wambui", "WAMB", "0722 418 305", "+254 722 418305", "418305",
        "254722418305", "mary.wambui@", "mary wam"}) {
    // Each typed form must find the customer. The forms are case-folded and partial names, an
    // email prefix, and the phone number written locally with a leading 0, with spaces or '+', or
    // as a trailing fragment. The total equalling the item count shows each result fits on one
    // page of 100.
    auto body = expect(t, 200, "GET", list + "?page_size=100&search=" + encoded(typed), token);
    const auto& items = body["items"];
    EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                            [](const json& c) { return c["display_name"] == "Mary Wambui"; }))
        << typed << " → " << body["total"];
    EXPECT_EQ(body["total"], items.size()) << typed;
  }
  // Every hit of a search holds the text; one or two letters match the start of the name.
  for (const std::string typed : {"otieno", "Ac"}) {
    const auto items = every_page(t, token, "search=" + encoded(typed));
    ASSERT_FALSE(items.empty()) << typed;
    for (const auto& c : items) {
      const auto name = lowered(c["display_name"]);
      // Text shorter than three characters must match only names that start with it. Longer text
      // may match anywhere in the name.
      if (typed.size() < 3)
        EXPECT_EQ(name.rfind("ac", 0), 0u) << name;
      else
        EXPECT_NE(name.find(typed), std::string::npos) << name;
    }
  }
  // Past the last page of a search, the total still comes back.
  const auto beyond = expect(t, 200, "GET", list + "?search=otieno&page=99", token);
  EXPECT_TRUE(beyond["items"].empty());
  // The total past the last page must equal the number of customers found by walking every page.
  EXPECT_EQ(beyond["total"], every_page(t, token, "search=otieno").size());

  // Search and filters combine; quotes and query syntax are plain text.
  auto vip = expect(t, 200, "GET", list + "?search=acacia&lifecycle_status=vip", token);
  // The search and the status filter apply together, narrowing the result to one customer.
  EXPECT_EQ(vip["total"], 1);
  // Quotes, OR and NEAR syntax, a lone '*', blank text and non-ASCII letters must each answer 200
  // rather than fail as malformed query syntax.
  for (const std::string odd : {"\"", "a\" OR \"b", "NEAR(x y)", "*", "   ", "ñandú"})
    EXPECT_EQ(call(t, "GET", list + "?search=" + encoded(odd), token)->status, 200) << odd;
  EXPECT_EQ(expect(t, 200, "GET", list + "?search=zzzzqqq", token)["total"], 0);
}

TEST(Customers, ListPathsWalkIndexesNotTables) {
  test_service t;
  const auto org = demo_organization_id(t);
  auto db = t.app().db.acquire();
  forget_statistics(*db);
  customers::list_query base;
  std::vector<customers::list_query> queries;
  // Copies the default query, applies one change and queues the result. Each case therefore
  // differs from the defaults only where it says.
  auto with = [&](auto change) {
    auto q = base;
    change(q);
    queries.push_back(q);
  };
  with([](auto&) {});
  with([](auto& q) { q.archived = customers::archived_filter::both; });
  with([](auto& q) { q.archived = customers::archived_filter::archived_only; });
  with([](auto& q) { q.lifecycle_status = "vip"; });
  // "m" and "t" need not exist: only the query plans are examined, never the rows.
  with([](auto& q) { q.assigned_membership_id = "m"; });
  with([](auto& q) { q.tag_id = "t"; });
  with([](auto& q) { q.search = "wambui"; });
  with([](auto& q) {
    q.search = "0722418";
    q.tag_id = "t";
    q.lifecycle_status = "lead";
  });
  // A two-letter search is included because short text is matched differently from longer text, as
  // the search test shows.
  with([](auto& q) { q.search = "ma"; });
  with([](auto& q) {
    q.sort_field = "display_name";
    q.descending = false;
  });
  with([](auto& q) { q.sort_field = "created_at"; });
  for (const auto& q : queries) {
    const auto sql = customers::build_list(org, q);
    // The count and page statements share one argument list, and both must plan without a full
    // scan.
    for (const auto& statement : {sql.count, sql.page}) {
      auto plan = db->prepare("EXPLAIN QUERY PLAN " + statement);
      // Parameters are bound 1-based in order, so the planner sees the same placeholders a real
      // call fills.
      for (std::size_t i = 0; i < sql.args.size(); ++i)
        plan.bind(static_cast<int>(i + 1), sql.args[i]);
      while (plan.step()) {
        // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the human-readable detail of each
        // step.
        const auto detail = plan.text(3);
        // A SCAN is a pass over a whole table or index; only the search index may be read
        // that way (its "scan" is the index lookup of the MATCH), and a search's page of
        // sorted keys ("top").
        const bool sorted_keys = detail == "SCAN top" || detail.rfind("SCAN (subquery", 0) == 0;
        if (detail.rfind("SCAN", 0) == 0 && !sorted_keys) {
          EXPECT_NE(detail.find("VIRTUAL TABLE"), std::string::npos)
              << detail << "\n  in " << statement;
        }
      }
    }
  }
}

TEST(Customers, AnotherOrganizationsCustomersStayOutOfSight) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // The second organization's customer reuses the name and phone of a seeded demo customer.
  const auto other = register_other(t);
  auto theirs = expect(t, 201, "POST", list, other.access_token,
                       {{"display_name", "Mary Wambui"}, {"primary_phone", "+254722418305"}});
  // The same number may belong to a customer in each organization.
  ASSERT_TRUE(theirs.contains("id"));
  const auto id = theirs["id"].get<std::string>();
  // Every by-id route answers with the same 404 detail as an unknown id. The other organization's
  // customers therefore cannot be told apart from ones that do not exist.
  for (const auto& [method, path, body] :
       {std::tuple{"GET", list + "/" + id, json()},
        std::tuple{"PATCH", list + "/" + id, json{{"display_name", "Taken"}}},
        std::tuple{"POST", list + "/" + id + "/archive", json()},
        std::tuple{"POST", list + "/" + id + "/restore", json()},
        std::tuple{"POST", list + "/" + id + "/notes", json{{"body", "hello"}}}}) {
    auto res = call(t, method, path, token, body);
    EXPECT_EQ(res->status, 404) << method << ' ' << path;
    EXPECT_EQ(detail_of(res), "Customer not found");
  }
  auto mine = expect(t, 200, "GET", list + "?search=wambui", token);
  for (const auto& c : mine["items"]) EXPECT_NE(c["id"], id);
  EXPECT_EQ(expect(t, 200, "GET", list, other.access_token)["total"], 1);
  EXPECT_TRUE(expect(t, 200, "GET", "/api/v1/tags", other.access_token).empty());
  // Tags and members of the demo organization mean nothing in the other one.
  const auto demo_tag = expect(t, 200, "GET", "/api/v1/tags", token)[0]["id"];
  // The other organization's PATCH refers to the demo tag and demo member. They are refused with
  // 422 as unknown, not applied across organizations.
  EXPECT_EQ(
      call(t, "PATCH", list + "/" + id, other.access_token, {{"tag_ids", {demo_tag}}})->status,
      422);
  EXPECT_EQ(call(t, "PATCH", list + "/" + id, other.access_token,
                 {{"assigned_membership_id", membership_of(t, agent)}})
                ->status,
            422);
}

TEST(Customers, RefusedInputIsNamedAndWritesNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // These counts are taken up front so the end of the test can show that no refusal wrote a
  // customer, a note or an audit event.
  const auto customers_before = t.count("customers");
  const auto notes_before = t.count("customer_notes");
  const auto audit_before = t.count("audit_events");
  const json ok = {{"display_name", "Zawadi Njeri"}, {"primary_phone", "0712 000 111"}};
  // Copies the valid body and changes one field. A discarded value removes the field instead of
  // setting it.
  auto with = [&](const char* field, json value) {
    auto body = ok;
    if (value.is_discarded())
      body.erase(field);
    else
      body[field] = std::move(value);
    return body;
  };
  // A discarded value serves as the "leave this field out" marker because a parsed request body
  // cannot contain one.
  const auto gone = json(json::value_t::discarded);
  const auto chebet = membership_of(t, "chebet@savannahome.co.ke");  // suspended
  struct row {
    json body;
    int status;
    std::string detail_start;
  };
  // Each row gives a body, its expected status and the start of its detail. Custom field errors
  // carry an index path such as custom_fields[0].label. The last row is a 409 because the local
  // form of the number matches a seeded customer's stored international number.
  const std::vector<row> rows{
      {json::object(), 422, "display_name:"},
      {with("display_name", "   "), 422, "display_name:"},
      {with("display_name", 42), 422, "display_name:"},
      {with("display_name", std::string(121, 'a')), 422, "display_name:"},
      {with("primary_phone", gone), 422, "primary_phone:"},
      {with("primary_phone", "12"), 422, "primary_phone:"},
      {with("primary_phone", "+254 7+12"), 422, "primary_phone:"},
      {with("primary_email", "not-an-email"), 422, "primary_email:"},
      {with("lifecycle_status", "archived"), 422, "lifecycle_status:"},
      {with("lifecycle_status", "gold"), 422, "lifecycle_status:"},
      {with("source", "Drop Table"), 422, "source:"},
      {with("source", "   "), 422, "source:"},
      {with("tag_ids", "vip"), 422, "tag_ids:"},
      {with("tag_ids", {"no-such-tag"}), 422, "tag_ids:"},
      {with("assigned_membership_id", chebet), 422, "assigned_membership_id:"},
      {with("note", 7), 422, "note:"},
      {with("custom_fields", "City"), 422, "custom_fields:"},
      {with("custom_fields", {{{"label", ""}, {"value", "Kisumu"}}}), 422,
       "custom_fields[0].label:"},
      {with("custom_fields", {{{"label", 5}}}), 422, "custom_fields[0].label:"},
      {with("custom_fields", {{{"label", "Notes"}, {"value", std::string(501, 'x')}}}), 422,
       "custom_fields[0].value:"},
      // Mary Wambui's number, written the local way.
      {with("primary_phone", "0722 418 305"), 409, "A customer with this phone number"},
  };
  for (const auto& r : rows) {
    auto res = call(t, "POST", list, token, r.body);
    EXPECT_EQ(res->status, r.status) << r.body.dump();
    EXPECT_EQ(detail_of(res).rfind(r.detail_start, 0), 0u) << r.body.dump() << " → " << res->body;
  }
  auto bad_json = t.post(list, "{\"display_name\": ", token);
  // Truncated JSON answers 400, separate from the 422 used for well-formed bodies with bad fields.
  EXPECT_EQ(bad_json->status, 400);
  EXPECT_EQ(t.count("customers"), customers_before);
  EXPECT_EQ(t.count("customer_notes"), notes_before);
  EXPECT_EQ(t.count("audit_events"), audit_before);

  // Without the key, and with a key that does not cover assigning.
  EXPECT_EQ(call(t, "POST", list, t.sign_in(viewer).access_token, ok)->status, 403);
  // This member holds only customers.create. Setting an assignee at creation is refused, and the
  // detail names customers.assign.
  const auto creator = member_with(t, {"customers.create"}, "creator@savannahome.co.ke");
  auto refused = call(t, "POST", list, creator.access_token,
                      with("assigned_membership_id", membership_of(t, agent)));
  EXPECT_EQ(refused->status, 403);
  EXPECT_NE(detail_of(refused).find("customers.assign"), std::string::npos);
  EXPECT_EQ(t.count("customers"), customers_before);
}

TEST(Customers, CreatingAndEditingRecordWhatChanged) {
  test_service t;
  const auto token = t.sign_in(administrator).access_token;
  const auto tags = expect(t, 200, "GET", "/api/v1/tags", token);
  const auto vip = tag_named(tags, "VIP"), wholesale = tag_named(tags, "Wholesale");
  // The padded input shows what creation normalizes. Names and phones are trimmed, and the phone
  // is rewritten in + form. An empty email becomes null, repeated tag ids collapse to one, the
  // status defaults to lead, and the note's author is the member who signed in.
  auto created = expect(t, 201, "POST", list, token,
                        {{"display_name", "  Zawadi Njeri "},
                         {"primary_phone", " 254 712 000 111 "},
                         {"primary_email", ""},
                         {"source", "manual"},
                         {"tag_ids", {vip, vip}},
                         {"note", "Met at the Karen showroom."}});
  const auto id = created["id"].get<std::string>();
  EXPECT_EQ(created["display_name"], "Zawadi Njeri");
  EXPECT_EQ(created["primary_phone"], "+254712000111");
  EXPECT_TRUE(created["primary_email"].is_null());
  EXPECT_EQ(created["lifecycle_status"], "lead");
  EXPECT_EQ(created["is_archived"], false);
  EXPECT_EQ(created["tag_ids"], json::array({vip}));
  ASSERT_EQ(created["notes"].size(), 1u);
  EXPECT_EQ(created["notes"][0]["author_display_name"], "Otieno Odhiambo");
  EXPECT_EQ(created["last_activity_at"], created["created_at"]);
  EXPECT_EQ(find_customer(t, token, "0712000111")["id"], id);
  // The seeded history holds an older customer.created; the newest is this one.
  auto created_events = audit_of(t, token, "customer.created");
  ASSERT_EQ(created_events.size(), 2u);
  EXPECT_EQ(created_events[0]["entity_id"], id);
  EXPECT_EQ(created_events[0]["entity_type"], "customer");
  EXPECT_EQ(created_events[0]["actor_display_name"], "Otieno Odhiambo");

  // Advancing the clock 60 seconds makes the update's timestamps strictly later than the
  // creation's, which the GT check below relies on.
  t.app().clock.advance(60);
  const auto kiprono = membership_of(t, agent);
  auto updated = expect(t, 200, "PATCH", list + "/" + id, token,
                        {{"display_name", "Zawadi Njeri Bakari"},
                         {"primary_email", "zawadi@pwani.co.ke"},
                         {"lifecycle_status", "vip"},
                         {"assigned_membership_id", kiprono},
                         {"tag_ids", {vip, wholesale}}});
  EXPECT_EQ(updated["display_name"], "Zawadi Njeri Bakari");
  EXPECT_EQ(updated["primary_email"], "zawadi@pwani.co.ke");
  EXPECT_EQ(updated["lifecycle_status"], "vip");
  EXPECT_EQ(updated["assigned_membership_id"], kiprono);
  EXPECT_EQ(updated["tag_ids"].size(), 2u);
  EXPECT_GT(updated["last_activity_at"], created["last_activity_at"]);
  EXPECT_EQ(updated["activities"][0]["created_at"], updated["updated_at"]);
  EXPECT_EQ(find_customer(t, token, "njeri bakari")["id"], id);  // the search index follows

  auto events = audit_of(t, token, "customer.updated");
  ASSERT_EQ(events.size(), 1u);
  std::set<std::string> fields;
  // The tag change is recorded under the field "tags", not "tag_ids".
  for (const auto& c : events[0]["changes"]) fields.insert(c["field"]);
  EXPECT_EQ(fields, (std::set<std::string>{"display_name", "primary_email", "lifecycle_status",
                                           "assigned_membership_id", "tags"}));
  for (const auto& c : events[0]["changes"])
    if (c["field"] == "lifecycle_status") {
      EXPECT_EQ(c, (json{{"field", "lifecycle_status"}, {"before", "lead"}, {"after", "vip"}}));
    }

  // Saving the same values again changes nothing and records nothing.
  expect(t, 200, "PATCH", list + "/" + id, token, {{"lifecycle_status", "vip"}});
  EXPECT_EQ(audit_of(t, token, "customer.updated").size(), 1u);

  const auto before = t.count("audit_events");
  // Setting status to archived, setting is_archived, an unknown field, a null name and another
  // customer's phone are each refused. The stored name and the audit count stay as they were.
  for (const auto& [body, field] :
       {std::pair{json{{"lifecycle_status", "archived"}}, "lifecycle_status:"},
        std::pair{json{{"is_archived", true}}, "is_archived:"},
        std::pair{json{{"favourite_colour", "blue"}}, "favourite_colour:"},
        std::pair{json{{"display_name", nullptr}}, "display_name:"},
        std::pair{json{{"display_name", "New"}, {"primary_phone", "+254722418305"}},
                  "A customer with this phone number"}}) {
    auto res = call(t, "PATCH", list + "/" + id, token, body);
    EXPECT_TRUE(res->status == 422 || res->status == 409) << body.dump();
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << res->body;
  }
  EXPECT_EQ(expect(t, 200, "GET", list + "/" + id, token)["display_name"], "Zawadi Njeri Bakari");
  EXPECT_EQ(t.count("audit_events"), before);

  // Editing is not assigning.
  const auto editor = member_with(t, {"customers.edit"}, "editor@savannahome.co.ke");
  // customers.edit alone may change fields but not the assignee, even to clear it with null.
  EXPECT_EQ(
      call(t, "PATCH", list + "/" + id, editor.access_token, {{"assigned_membership_id", nullptr}})
          ->status,
      403);
  EXPECT_EQ(call(t, "PATCH", list + "/" + id, editor.access_token, {{"display_name", "Zawadi B."}})
                ->status,
            200);
}

TEST(Customers, CustomFieldsAreKeptInTheirOrder) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  auto created = expect(t, 201, "POST", list, token,
                        {{"display_name", "Amani Chebet"},
                         {"primary_phone", "0712 000 222"},
                         {"custom_fields",
                          {{{"label", " City "}, {"value", " Kisumu "}},
                           {{"label", ""}, {"value", "  "}},
                           {{"label", "Preferred delivery"}, {"value", "Saturday mornings"}}}}});
  // Labels and values are trimmed, and an entry whose label and value are both blank is dropped.
  // The rest keep the order they were sent in.
  const json kept = {{{"label", "City"}, {"value", "Kisumu"}},
                     {{"label", "Preferred delivery"}, {"value", "Saturday mornings"}}};
  EXPECT_EQ(created["custom_fields"], kept);
  const auto path = list + "/" + created["id"].get<std::string>();
  EXPECT_EQ(expect(t, 200, "GET", path, token)["custom_fields"], kept);
  EXPECT_EQ(find_customer(t, token, "Amani Chebet")["custom_fields"], kept);

  const json edited = {{{"label", "Preferred delivery"}, {"value", "Weekdays"}},
                       {{"label", "City"}, {"value", "Kisumu"}}};
  EXPECT_EQ(expect(t, 200, "PATCH", path, token, {{"custom_fields", edited}})["custom_fields"],
            edited);
  auto events = audit_of(t, token, "customer.updated");
  ASSERT_EQ(events.size(), 1u);
  // Reordering the fields counts as a change, and the event records the whole list before and
  // after.
  EXPECT_EQ(events[0]["changes"],
            json::array({{{"field", "custom_fields"}, {"before", kept}, {"after", edited}}}));
  // Other edits leave the fields alone; the same fields again record nothing.
  expect(t, 200, "PATCH", path, token, {{"lifecycle_status", "active"}});
  expect(t, 200, "PATCH", path, token, {{"custom_fields", edited}});
  EXPECT_EQ(expect(t, 200, "GET", path, token)["custom_fields"], edited);
  // The status edit adds one event, so there are two. Re-sending identical custom fields adds
  // none.
  EXPECT_EQ(audit_of(t, token, "customer.updated").size(), 2u);
  // An empty list clears them.
  EXPECT_EQ(
      expect(t, 200, "PATCH", path, token, {{"custom_fields", json::array()}})["custom_fields"],
      json::array());
}

TEST(Customers, ArchiveRestoreAndNotesAreRecorded) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  const auto mary = find_customer(t, token, "Mary Wambui");
  const auto id = mary["id"].get<std::string>();
  const auto active_total = expect(t, 200, "GET", list, token)["total"].get<int>();

  auto archived = expect(t, 200, "POST", list + "/" + id + "/archive", token);
  EXPECT_EQ(archived["is_archived"], true);
  EXPECT_FALSE(archived["archived_at"].is_null());
  // Archiving leaves lifecycle_status as it was, so restoring returns the customer to that status.
  EXPECT_EQ(archived["lifecycle_status"], "active");  // what she returns to
  EXPECT_EQ(expect(t, 200, "GET", list, token)["total"], active_total - 1);
  EXPECT_EQ(
      expect(t, 200, "GET", list + "?lifecycle_status=archived&search=wambui", token)["total"], 1);
  // Archiving an already archived customer answers 200 but records no second event.
  expect(t, 200, "POST", list + "/" + id + "/archive", token);  // again: nothing new
  auto archive_events = audit_of(t, token, "customer.archived");
  ASSERT_EQ(archive_events.size(), 1u);
  EXPECT_EQ(archive_events[0]["severity"], "warning");

  auto restored = expect(t, 200, "POST", list + "/" + id + "/restore", token);
  EXPECT_EQ(restored["is_archived"], false);
  EXPECT_TRUE(restored["archived_at"].is_null());
  EXPECT_EQ(expect(t, 200, "GET", list, token)["total"], active_total);
  EXPECT_EQ(audit_of(t, token, "customer.restored").size(), 1u);

  auto noted = expect(t, 201, "POST", list + "/" + id + "/notes", token,
                      {{"body", "  Prefers calls after 5pm.  "}});
  ASSERT_FALSE(noted["notes"].empty());
  // The note is stored trimmed, and the newly added note comes first in the list.
  EXPECT_EQ(noted["notes"][0]["body"], "Prefers calls after 5pm.");
  EXPECT_EQ(noted["notes"][0]["author_display_name"], "Achieng Atieno");
  EXPECT_EQ(audit_of(t, token, "customer.note_added").size(), 1u);
  // A missing, blank or non-string note body is refused with 422 each time.
  for (const auto& body : {json::object(), json{{"body", "  "}}, json{{"body", 3}}})
    EXPECT_EQ(call(t, "POST", list + "/" + id + "/notes", token, body)->status, 422);
  // A viewer reads but changes nothing; an agent may not archive.
  const auto viewer_token = t.sign_in(viewer).access_token;
  EXPECT_EQ(call(t, "GET", list + "/" + id, viewer_token)->status, 200);
  EXPECT_EQ(call(t, "POST", list + "/" + id + "/notes", viewer_token, {{"body", "x"}})->status,
            403);
  EXPECT_EQ(call(t, "POST", list + "/" + id + "/archive", t.sign_in(agent).access_token)->status,
            403);
}

// What a customer spent is the sum of their completed orders' totals, exact to the cent;
// their order count leaves out cancelled orders. Every answer carries both.
TEST(Customers, AnswersCarryWhatTheCustomerSpentAndOrdered) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  auto created = expect(t, 201, "POST", list, token,
                        {{"display_name", "Halima Abdi"}, {"primary_phone", "0722 555 018"}});
  EXPECT_EQ(created["total_spent"], "0.00");
  EXPECT_EQ(created["order_count"], 0);
  const auto id = created["id"].get<std::string>();
  for (const auto& [status, price] :
       {std::pair{"completed", "0.1"}, std::pair{"completed", "0.2"},
        std::pair{"completed", "15000"}, std::pair{"processing", "999"}, std::pair{"draft", "5"},
        std::pair{"cancelled", "70000"}})
    expect(t, 201, "POST", "/api/v1/orders", token,
           {{"customer_id", id},
            {"status", status},
            {"items",
             json::array({{{"product_name", "Kikoi"}, {"quantity", 1}, {"unit_price", price}}})}});
  const auto read = expect(t, 200, "GET", list + "/" + id, token);
  // Only completed orders count: 0.1 + 0.2 + 15000 must come out as exactly 15000.30, a sum binary
  // floating point would not hold exactly. The order count is 5 because only the cancelled order
  // is left out; processing and draft orders are counted.
  EXPECT_EQ(read["total_spent"], "15000.30");
  EXPECT_EQ(read["order_count"], 5);
  const auto row = find_customer(t, token, "Halima Abdi");
  EXPECT_EQ(row["total_spent"], "15000.30");
  EXPECT_EQ(row["order_count"], 5);

  // Demo customers who bought show it on the list page too.
  bool spent = false;
  const auto page = expect(t, 200, "GET", list + "?page_size=100", token);
  for (const auto& c : page["items"])
    spent |= c["total_spent"] != "0.00" && c["order_count"].get<int>() > 0;
  EXPECT_TRUE(spent);
}

}  // namespace
}  // namespace corvel::testing
