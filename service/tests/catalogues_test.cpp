// Catalogues on the real service: membership in the order given, kept through edits, moved
// only by a reorder that lists exactly the members, archive and restore, versions, keys,
// scoping and the audit trail.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "support/calls.hpp"

namespace corvel::testing {
namespace {

// Base route for every catalogue call in this file.
const std::string list = "/api/v1/catalogues";

std::string path_of(const json& c) { return list + "/" + c["id"].get<std::string>(); }

// The events with this action recorded for one catalogue (the demo's history holds others).
std::size_t events_of(const test_service& t, const std::string& token, const std::string& action,
                      const json& c) {
  // Adding the comparison's bool counts 1 per matching event.
  std::size_t n = 0;
  for (const auto& e : audit_of(t, token, action)) n += e["entity_id"] == c["id"];
  return n;
}

// Three products of the demo shop, in name order.
std::vector<std::string> three_products(const test_service& t, const std::string& token) {
  // Takes the first page of size 3; the test relies on the demo shop having at least three
  // products.
  std::vector<std::string> ids;
  const auto page = expect(t, 200, "GET", "/api/v1/products?page_size=3", token);
  for (const auto& p : page["items"]) ids.push_back(p["id"]);
  return ids;
}

TEST(Catalogues, MembersKeepTheirOrderThroughAddRemoveEditAndReorder) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto ids = three_products(t, token);
  // Binds a, b and c as references to the three ids, to keep the expected lists short.
  const auto& [a, b, c] = std::tie(ids[0], ids[1], ids[2]);
  // Members are given as c then a, and the answers below must keep that order, not name order.
  auto cat = expect(
      t, 201, "POST", list, token,
      {{"name", "Garden Party"}, {"description", "Outdoor\nliving"}, {"product_ids", {c, a}}});
  EXPECT_EQ(cat["status"], "active");
  EXPECT_EQ(cat["version"], 1);
  EXPECT_EQ(cat["product_ids"], json({c, a}));
  ASSERT_EQ(cat["products"].size(), 2u);
  EXPECT_EQ(cat["products"][0]["product_id"], c);
  // Positions count from zero, so the second member is at position 1.
  EXPECT_EQ(cat["products"][1]["position"], 1);
  for (const char* field : {"name", "unit_price", "currency", "availability", "image_placeholder"})
    EXPECT_TRUE(cat["products"][0][field].is_string()) << field;
  // The create answer must equal a fresh read of the same catalogue.
  EXPECT_EQ(cat, expect(t, 200, "GET", path_of(cat), token));
  // The product answers name the catalogues holding them.
  const auto held = expect(t, 200, "GET", "/api/v1/products/" + a, token)["catalogue_ids"];
  EXPECT_NE(std::find(held.begin(), held.end(), cat["id"]), held.end()) << held.dump();

  const auto ids_of = [&](const json& answer) { return answer["product_ids"]; };
  const auto p = path_of(cat);
  // Steps run in sequence on one catalogue. A repeated add or an identical reorder leaves both the
  // members and the version unchanged.
  const std::vector<std::tuple<std::string, std::string, json, json, int>> steps{
      // method, route, body, members after, version after
      {"POST", "/products", {{"product_id", b}}, {c, a, b}, 2},
      {"POST", "/products", {{"product_id", b}}, {c, a, b}, 2},  // already there: no change
      {"PUT", "/products/reorder", {{"product_ids", {b, c, a}}}, {b, c, a}, 3},
      {"PUT", "/products/reorder", {{"product_ids", {b, c, a}}}, {b, c, a}, 3},
      {"DELETE", "/products/" + c, nullptr, {b, a}, 4},
      // An edit keeps the members' order and appends the new ones in the order given.
      {"PATCH", "", {{"product_ids", {c, a, b}}}, {b, a, c}, 5},
      {"PATCH", "", {{"product_ids", {a}}, {"name", "Garden Party"}}, {a}, 6},
  };
  for (const auto& [method, route, body, members, version] : steps) {
    const auto answer = expect(t, 200, method, p + route, token, body);
    EXPECT_EQ(ids_of(answer), members) << method << route << body.dump();
    EXPECT_EQ(answer["version"], version) << method << route << body.dump();
    // Each change's answer must also be what a fresh read returns.
    EXPECT_EQ(answer, expect(t, 200, "GET", p, token));
  }
  // catalogue.updated is counted twice, once for each PATCH. Every other action is counted once,
  // so the repeated add and reorder wrote no events.
  for (const char* action : {"catalogue.created", "catalogue.product_added", "catalogue.reordered",
                             "catalogue.product_removed", "catalogue.updated"})
    EXPECT_EQ(events_of(t, token, action, cat),
              std::string(action) == "catalogue.updated" ? 2u : 1u)
        << action;
}

TEST(Catalogues, RefusedChangesNameTheirReasonAndWriteNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto ids = three_products(t, token);
  const auto cat =
      expect(t, 201, "POST", list, token, {{"name", "Shelf"}, {"product_ids", {ids[0], ids[1]}}});
  // A product owned by another organization, which every add or edit here must refuse.
  const auto other = register_other(t);
  const auto theirs =
      expect(t, 201, "POST", "/api/v1/products", other.access_token, {{"name", "Theirs"}});
  const std::string exactly =
      "product_ids: The new order must list exactly the catalogue's products.";
  const auto p = path_of(cat);
  // The detail is matched by prefix, so rows that give only a field name check that the message
  // starts with it. An expected_version of 7 does not match the catalogue's 1, so that edit gets
  // 409.
  const std::vector<std::tuple<std::string, std::string, json, int, std::string>> rows{
      {"PUT", "/products/reorder", {{"product_ids", {ids[1]}}}, 422, exactly},
      {"PUT", "/products/reorder", {{"product_ids", {ids[1], ids[0], ids[2]}}}, 422, exactly},
      {"PUT", "/products/reorder", {{"product_ids", {ids[1], ids[0], ids[0]}}}, 422, exactly},
      {"PUT", "/products/reorder", {{"product_ids", {ids[1], ids[1]}}}, 422, exactly},
      {"PUT", "/products/reorder", json::object(), 422, exactly},
      {"DELETE", "/products/" + ids[2], nullptr, 404, "Product is not in this catalogue."},
      {"POST", "/products", {{"product_id", theirs["id"]}}, 422, "product_id"},
      {"POST", "/products", json::object(), 422, "product_id"},
      {"PATCH", "", {{"product_ids", {ids[2], ids[2]}}}, 422, "product_ids"},
      {"PATCH", "", {{"product_ids", {theirs["id"]}}}, 422, "product_ids"},
      {"PATCH", "", {{"status", "deleted"}}, 422, "status"},
      {"PATCH", "", {{"name", ""}}, 422, "name"},
      {"PATCH",
       "",
       {{"name", "Stale"}, {"expected_version", 7}},
       409,
       "This record was modified by another user. Reload the page and try again."},
      {"POST", "", {{"name", "X"}, {"product_ids", {ids[0], ids[0]}}}, 422, "product_ids"},
      {"POST", "", {{"name", std::string(121, 'x')}}, 422, "name"},
  };
  // Baseline for checking that no refused call wrote an audit event.
  const auto events = t.count("audit_events");
  for (const auto& [method, route, body, status, detail] : rows) {
    // A POST with an empty route creates from the list route; every other row targets the
    // catalogue's own path.
    const auto path = method == "POST" && route.empty() ? list : p + route;
    auto res = call(t, method, path, token, body);
    EXPECT_EQ(res->status, status) << method << route << body.dump() << " → " << res->body;
    EXPECT_EQ(detail_of(res).rfind(detail, 0), 0u) << detail_of(res);
  }
  EXPECT_EQ(t.count("audit_events"), events);
  // The catalogue reads back exactly as created, so no refused call changed it.
  EXPECT_EQ(expect(t, 200, "GET", p, token), cat);
}

TEST(Catalogues, ArchiveRestoreListKeysAndScoping) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto cat =
      expect(t, 201, "POST", list, token,
             {{"name", "Wedding Gifts"}, {"description", "for couples"}, {"status", "draft"}});
  // Archiving is audited with warning severity; restoring brings the status back to active.
  auto archived = expect(t, 200, "POST", path_of(cat) + "/archive", token, json::object());
  EXPECT_EQ(archived["status"], "archived");
  EXPECT_EQ(events_of(t, token, "catalogue.archived", cat), 1u);
  EXPECT_EQ(audit_of(t, token, "catalogue.archived")[0]["severity"], "warning");
  EXPECT_EQ(expect(t, 200, "POST", path_of(cat) + "/restore", token, json::object())["status"],
            "active");
  EXPECT_EQ(events_of(t, token, "catalogue.restored", cat), 1u);

  const auto viewer_token = t.sign_in(viewer).access_token;
  // Counts include the demo shop's catalogues. Search ignores case and looks in descriptions, and
  // it can be combined with a status filter.
  for (const auto& [query, count] :
       {std::pair{"", 5}, std::pair{"?status=all", 5}, std::pair{"?status=draft", 1},
        std::pair{"?search=COUPLES", 1}, std::pair{"?search=living&status=active", 1}}) {
    const auto page = expect(t, 200, "GET", list + query, viewer_token);
    EXPECT_EQ(page["total"], count) << query;
    EXPECT_EQ(page["items"].size(), static_cast<std::size_t>(count)) << query;
    // List rows carry product_ids but not the expanded product entries.
    for (const auto& row : page["items"]) {
      EXPECT_TRUE(row["product_ids"].is_array());
      EXPECT_FALSE(row.contains("products"));
    }
  }
  const auto names = expect(t, 200, "GET", list, viewer_token)["items"];
  // The unfiltered list is sorted by name, ascending.
  for (std::size_t i = 1; i < names.size(); ++i) EXPECT_LE(names[i - 1]["name"], names[i]["name"]);

  // Keys: the agent and viewer read; changing takes the catalogue keys.
  const auto agent_token = t.sign_in(agent).access_token;
  EXPECT_EQ(call(t, "GET", path_of(cat), agent_token)->status, 200);
  // Agent and viewer are both refused each of these changes with 403.
  for (const auto& [method, route, body] :
       {std::tuple{"POST", std::string(), json{{"name", "X"}}},
        std::tuple{"PATCH", path_of(cat), json{{"name", "X"}}},
        std::tuple{"POST", path_of(cat) + "/archive", json::object()}}) {
    // An empty route stands for the list route, used for creation.
    const auto path = route.empty() ? list : route;
    EXPECT_EQ(call(t, method, path, agent_token, body)->status, 403) << method << path;
    EXPECT_EQ(call(t, method, path, viewer_token, body)->status, 403) << method << path;
  }

  const auto other = register_other(t);
  // Every route on this catalogue answers 404 for another organization, as if it did not exist.
  for (const auto& [method, route] :
       {std::pair{"GET", ""}, std::pair{"PATCH", ""}, std::pair{"POST", "/archive"},
        std::pair{"POST", "/restore"}, std::pair{"PUT", "/products/reorder"}})
    EXPECT_EQ(call(t, method, path_of(cat) + route, other.access_token, json::object())->status,
              404)
        << method << route;
  EXPECT_EQ(expect(t, 200, "GET", list, other.access_token)["total"], 0);
}

}  // namespace
}  // namespace corvel::testing
