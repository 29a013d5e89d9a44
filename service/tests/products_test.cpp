// Products on the real service: exact prices, whole stock that never goes below zero, SKUs
// unique across products and variants, the variants' sum as the product's stock on every
// route, versions that refuse stale edits, stock changes that are never lost under concurrent
// callers, movements, keys, scoping and the audit trail.
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>
#include <tuple>

#include "domains/products/repository.hpp"
#include "support/calls.hpp"
#include "util/text.hpp"

namespace corvel::testing {
namespace {

// Every product route in these tests hangs off this path.
const std::string list = "/api/v1/products";
// This is the one message for both a stale expected_version and a stale expected_stock_quantity.
const std::string stale =
    "This record was modified by another user. Reload the page and try again.";

std::string path_of(const json& product) { return list + "/" + product["id"].get<std::string>(); }

// The search can return partial matches, so the exact name is picked from the page. If none
// matches, a non-fatal failure is recorded and null json is returned.
json product_named(const test_service& t, const std::string& token, const std::string& name) {
  const auto page = expect(t, 200, "GET", list + "?search=" + encoded(name), token);
  for (const auto& p : page["items"])
    if (p["name"] == name) return p;
  ADD_FAILURE() << "no product " << name;
  return {};
}

// A product with two variants (3 and 4 in stock) to change.
json lamp(const test_service& t, const std::string& token, const std::string& sku = "TL-1") {
  // The Teak variant gives no price, so it takes the product's 4500. Ebony sends its price as the
  // number 4800.5 rather than a string. The product's stock is 3 + 4 = 7.
  return expect(t, 201, "POST", list, token,
                {{"name", "Tripod Lamp " + sku},
                 {"sku", sku},
                 {"unit_price", "4500"},
                 {"variants",
                  {{{"name", "Teak"}, {"sku", sku + "-T"}, {"stock_quantity", 3}},
                   {{"name", "Ebony"},
                    {"sku", sku + "-E"},
                    {"unit_price", 4800.5},
                    {"stock_quantity", 4}}}}});
}

std::int64_t sum_of_variants(const json& p) {
  std::int64_t sum = 0;
  // Reads each variant's count as a 64-bit integer, so the sum is compared as a number with the
  // product's stock.
  for (const auto& v : p["variants"]) sum += v["stock_quantity"].get<std::int64_t>();
  return sum;
}

// The events with this action recorded for one product (the demo's history holds others).
std::vector<json> events_of(const test_service& t, const std::string& token,
                            const std::string& action, const json& p) {
  std::vector<json> out;
  // The audit log is filtered by action first and then by entity_id, so other products' events
  // with the same action are dropped.
  for (auto& e : audit_of(t, token, action))
    if (e["entity_id"] == p["id"]) out.push_back(std::move(e));
  return out;
}

std::vector<json> movements_of(const test_service& t, const std::string& token, const json& p) {
  // A page size of 100 holds every movement these tests make. The most is 41, in the concurrency
  // test.
  auto body = expect(t, 200, "GET", path_of(p) + "/stock-movements?page_size=100", token);
  return body["items"].get<std::vector<json>>();
}

TEST(Products, RefusedMoneyAndStockNameTheFieldAndWriteNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // "850.5" comes back as "850.50": prices are exact decimals shown with two places. A product
  // with no SKU answers null.
  const auto plain = expect(t, 201, "POST", list, token,
                            {{"name", "Clay Jug"}, {"unit_price", "850.5"}, {"stock_quantity", 2}});
  EXPECT_EQ(plain["unit_price"], "850.50");
  EXPECT_EQ(plain["sku"], nullptr);
  const auto varied = lamp(t, token);
  const auto teak = varied["variants"][0]["id"];
  // Each row holds a method, a path, a body and a prefix the detail must start with. Some prefixes
  // give only the field, others the whole message. A price with three decimals is refused, and so
  // is a negative price sent as a number. A delta of -3 on a stock of 2 and a delta of -4 on
  // Teak's 3 would go below zero. A product with variants refuses its own stock and needs a
  // variant_id. A variant id from another product is refused. Teak is refused when aimed at the
  // plain product.
  const std::vector<std::tuple<std::string, std::string, json, std::string>> rows{
      {"POST", list, {{"name", "X"}, {"unit_price", "10.005"}}, "unit_price"},
      {"POST", list, {{"name", "X"}, {"unit_price", "-1"}}, "unit_price"},
      {"POST", list, {{"name", "X"}, {"unit_price", -0.5}}, "unit_price"},
      {"POST", list, {{"name", "X"}, {"unit_price", "abc"}}, "unit_price"},
      {"POST",
       list,
       {{"name", "X"}, {"stock_quantity", -1}},
       "stock_quantity: Stock cannot go below zero."},
      {"POST",
       list,
       {{"name", "X"}, {"stock_quantity", 1.5}},
       "stock_quantity: Stock is counted in whole units."},
      {"POST",
       list,
       {{"name", "X"}, {"variants", {{{"name", "A"}, {"stock_quantity", -2}}}}},
       "variants[0].stock_quantity"},
      {"POST",
       list,
       {{"name", "X"}, {"variants", {{{"name", "A"}, {"unit_price", "1.234"}}}}},
       "variants[0].unit_price"},
      {"POST", list, {{"name", "X"}, {"variants", {{{"sku", "A"}}}}}, "variants[0].name"},
      {"POST", list, {{"name", " "}}, "name"},
      {"POST", list, {{"name", "X"}, {"availability", "gone"}}, "availability"},
      {"POST", list, {{"name", "X"}, {"currency", "USD"}}, "currency"},
      {"POST", list, {{"name", "X"}, {"catalogue_ids", {"no-such-catalogue"}}}, "catalogue_ids"},
      {"PATCH", path_of(plain), {{"unit_price", "1.001"}}, "unit_price"},
      {"PATCH", path_of(plain), {{"stock_quantity", -3}}, "stock_quantity"},
      {"PATCH",
       path_of(varied),
       {{"stock_quantity", 99}},
       "stock_quantity: This product's stock is the sum"},
      {"PATCH",
       path_of(varied),
       {{"variants", {{{"id", plain["id"]}, {"name", "Stolen"}}}}},
       "variants[0].id"},
      {"POST",
       path_of(plain) + "/stock",
       {{"quantity_delta", -3}},
       "quantity_delta: Stock cannot go below zero."},
      {"POST",
       path_of(plain) + "/stock",
       {{"quantity_delta", 0.5}},
       "quantity_delta: Stock is counted in whole units."},
      {"POST", path_of(plain) + "/stock", json::object(), "quantity_delta"},
      {"POST",
       path_of(varied) + "/stock",
       {{"quantity_delta", 1}},
       "variant_id: This product's stock is the sum of its variants: choose a variant."},
      {"POST",
       path_of(varied) + "/stock",
       {{"quantity_delta", -4}, {"variant_id", teak}},
       "quantity_delta: Stock cannot go below zero."},
      {"POST",
       path_of(plain) + "/stock",
       {{"quantity_delta", 1}, {"variant_id", teak}},
       "variant_id"},
      {"POST", path_of(varied) + "/variants/bulk-update", {{"items", json::array()}}, "items"},
      {"POST",
       path_of(varied) + "/variants/bulk-update",
       {{"items", {{{"variant_id", "nope"}}}}},
       "items"},
      {"POST",
       path_of(varied) + "/variants/bulk-update",
       {{"items", {{{"variant_id", teak}, {"stock_quantity", -1}}}}},
       "items[0].stock_quantity"},
      {"POST",
       path_of(varied) + "/variants/bulk-update",
       {{"items", {{{"variant_id", teak}, {"unit_price", "-5"}}}}},
       "items[0].unit_price"},
  };
  // The counts are taken after the two products are made and before the loop, so only the refusals
  // are measured.
  const auto products = t.count("products"), variants = t.count("product_variants");
  const auto moves = t.count("product_stock_movements"), events = t.count("audit_events");
  const auto plain_now = expect(t, 200, "GET", path_of(plain), token);
  const auto varied_now = expect(t, 200, "GET", path_of(varied), token);
  for (const auto& [method, path, body, named] : rows) {
    auto res = call(t, method, path, token, body);
    EXPECT_EQ(res->status, 422) << method << ' ' << body.dump() << " → " << res->body;
    // rfind(named, 0) == 0 is a starts-with test on the detail.
    EXPECT_EQ(detail_of(res).rfind(named, 0), 0u) << body.dump() << " → " << detail_of(res);
  }
  EXPECT_EQ(t.count("products"), products);
  EXPECT_EQ(t.count("product_variants"), variants);
  EXPECT_EQ(t.count("product_stock_movements"), moves);
  EXPECT_EQ(t.count("audit_events"), events);
  // The whole bodies must be equal, so even the versions did not move.
  EXPECT_EQ(expect(t, 200, "GET", path_of(plain), token), plain_now);
  EXPECT_EQ(expect(t, 200, "GET", path_of(varied), token), varied_now);
}

TEST(Products, SkusNameOneProductOrVariantIgnoringCase) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto first = lamp(t, token, "TL-1");
  const auto other = expect(t, 201, "POST", list, token, {{"name", "Jug"}, {"sku", "JUG-1"}});
  // The SKUs differ only in case. "Tl-1-t" clashes with the variant TL-1-T. The fourth case
  // clashes two variants within one request, and the fifth clashes a product with its own variant.
  // Each case must fail.
  const std::vector<std::tuple<std::string, std::string, json>> conflicts{
      {"POST", list, {{"name", "Y"}, {"sku", "tl-1"}}},    // a product's
      {"POST", list, {{"name", "Y"}, {"sku", "Tl-1-t"}}},  // a variant's
      {"POST", list, {{"name", "Y"}, {"variants", {{{"name", "A"}, {"sku", "jug-1"}}}}}},
      {"POST",
       list,
       {{"name", "Y"},
        {"variants", {{{"name", "A"}, {"sku", "NEW-1"}}, {{"name", "B"}, {"sku", "new-1"}}}}}},
      {"POST",
       list,
       {{"name", "Y"}, {"sku", "NEW-2"}, {"variants", {{{"name", "A"}, {"sku", "new-2"}}}}}},
      {"PATCH", path_of(other), {{"sku", "TL-1-E"}}},
      {"PATCH", path_of(first), {{"variants", {{{"name", "A"}, {"sku", "JUG-1"}}}}}},
  };
  const auto products = t.count("products");
  for (const auto& [method, path, body] : conflicts) {
    auto res = call(t, method, path, token, body);
    EXPECT_EQ(res->status, 409) << body.dump() << " → " << res->body;
    // Every kind of clash gets this single detail.
    EXPECT_EQ(detail_of(res), "A product or variant with this SKU already exists.");
  }
  EXPECT_EQ(t.count("products"), products);
  // Blank is no SKU, as often as wanted; a product keeps its own SKU through an edit; its
  // variants may trade SKUs within one change.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(expect(t, 201, "POST", list, token, {{"name", "Loose"}, {"sku", "  "}})["sku"],
              nullptr);
  // The product's own SKU, in different case, is not a clash with itself.
  expect(t, 200, "PATCH", path_of(other), token, {{"sku", "jug-1"}, {"name", "Jug"}});
  const auto& v = first["variants"];
  // The two variants exchange SKUs within one PATCH, so uniqueness is judged on the result of the
  // change, not on each row as it is written.
  const auto swapped = expect(t, 200, "PATCH", path_of(first), token,
                              {{"variants",
                                {{{"id", v[0]["id"]}, {"name", "Teak"}, {"sku", "TL-1-E"}},
                                 {{"id", v[1]["id"]}, {"name", "Ebony"}, {"sku", "TL-1-T"}}}}});
  EXPECT_EQ(swapped["variants"][0]["sku"], "TL-1-E");
  EXPECT_EQ(swapped["variants"][1]["sku"], "TL-1-T");
}

// Create, read and edit: the stock of a product with variants is their sum in every answer
// (detail, list, search and the orders' product lookup), versions count each change and a
// stale version changes nothing.
TEST(Products, VariantsSumIsTheStockOnEveryRoute) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto catalogue = expect(t, 201, "POST", "/api/v1/catalogues", token, {{"name", "Lamps"}});
  // The stock of 50 sent here is ignored, because the product has variants.
  auto p = expect(
      t, 201, "POST", list, token,
      {{"name", "Tripod Lamp"},
       {"sku", "TL-1"},
       {"unit_price", "4500"},
       {"stock_quantity", 50},  // ignored: it has variants
       {"catalogue_ids", {catalogue["id"]}},
       {"variants",
        {{{"name", "Teak"}, {"stock_quantity", 3}},
         {{"name", "Ebony"}, {"sku", "TL-1-E"}, {"unit_price", "4800"}, {"stock_quantity", 4}}}}});
  // The stock is 3 + 4 = 7, and a new product starts at version 1.
  EXPECT_EQ(p["stock_quantity"], 7);
  EXPECT_EQ(p["version"], 1);
  EXPECT_EQ(p["catalogue_ids"], json::array({catalogue["id"]}));
  EXPECT_EQ(p["variants"][0]["unit_price"], "4500.00");  // the product's when not given
  EXPECT_EQ(p["variants"][0]["sku"], nullptr);
  EXPECT_EQ(p["variants"][1]["unit_price"], "4800.00");
  EXPECT_EQ(p["track_inventory"], true);

  // Compares a fresh GET with the expected body and checks the variant sum. It then runs three
  // searches (by name, by SKU in other case, and by SKU prefix), each of which must return a row
  // identical to the detail body.
  const auto agrees = [&](const json& expected) {
    const auto fresh = expect(t, 200, "GET", path_of(expected), token);
    EXPECT_EQ(fresh, expected);
    if (!fresh["variants"].empty()) {
      EXPECT_EQ(fresh["stock_quantity"], sum_of_variants(fresh));
    }
    for (const auto& query : {"search=tripod", "search=tl-1", "search=TL"}) {
      const auto rows = expect(t, 200, "GET", list + "?page_size=100&" + query, token)["items"];
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const json& r) { return r["id"] == fresh["id"]; });
      ASSERT_NE(row, rows.end()) << query;
      EXPECT_EQ(*row, fresh) << query;
    }
  };
  agrees(p);

  // One variant edited, one removed, one added; the form sends back the sum it showed.
  const auto teak = p["variants"][0]["id"];
  // Teak is kept by id with a stock of 10, Ebony is left out and so removed, and Walnut is new: 10
  // + 2 = 12. The stock of 7 sent beside them is the old sum the form showed, and it does not
  // override the variants.
  auto edited = expect(t, 200, "PATCH", path_of(p), token,
                       {{"expected_version", 1},
                        {"stock_quantity", 7},
                        {"variants",
                         {{{"id", teak}, {"name", "Teak"}, {"stock_quantity", 10}},
                          {{"name", "Walnut"}, {"sku", "TL-1-W"}, {"stock_quantity", 2}}}}});
  EXPECT_EQ(edited["version"], 2);
  EXPECT_EQ(edited["stock_quantity"], 12);
  ASSERT_EQ(edited["variants"].size(), 2u);
  EXPECT_EQ(edited["variants"][0]["id"], teak);
  // The edited Teak moves to version 2, and the new Walnut starts at 1.
  EXPECT_EQ(edited["variants"][0]["version"], 2);
  EXPECT_EQ(edited["variants"][1]["version"], 1);
  agrees(edited);

  // A stale version changes nothing, whatever it carries.
  auto res = call(t, "PATCH", path_of(p), token,
                  {{"expected_version", 1}, {"name", "Stale"}, {"variants", json::array()}});
  // The version is now 2, so expected_version 1 is stale. The empty variants list, which would
  // otherwise remove every variant, is not applied.
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(detail_of(res), stale);
  agrees(edited);

  // The stock route and the bulk update keep the sum; so does removing every variant, after
  // which the product counts its own stock.
  auto moved = expect(t, 200, "POST", path_of(p) + "/stock", token,
                      {{"quantity_delta", -4}, {"variant_id", teak}, {"reason", "sold"}});
  // Teak goes 10 - 4 = 6, and with Walnut's 2 the product holds 8. A stock change also bumps the
  // product version to 3.
  EXPECT_EQ(moved["stock_quantity"], 8);
  EXPECT_EQ(moved["version"], 3);
  agrees(moved);
  moved =
      expect(t, 200, "POST", path_of(p) + "/variants/bulk-update", token,
             {{"items", {{{"variant_id", moved["variants"][1]["id"]}, {"stock_quantity", 5}}}}});
  // Walnut is set to 5, so 6 + 5 = 11.
  EXPECT_EQ(moved["stock_quantity"], 11);
  agrees(moved);
  // Once the variants are gone, the stock_quantity sent here becomes the product's own stock.
  moved = expect(t, 200, "PATCH", path_of(p), token,
                 {{"variants", json::array()}, {"stock_quantity", 5}});
  EXPECT_EQ(moved["stock_quantity"], 5);
  EXPECT_EQ(moved["variants"], json::array());
  agrees(moved);
  // The order form's lookup is searched with an agent's token and only active products, and it
  // must report the same stock.
  const auto in_orders = expect(t, 200, "GET", list + "?search=tripod&availability=active",
                                t.sign_in(agent).access_token);
  EXPECT_EQ(in_orders["items"][0]["stock_quantity"], 5);

  // Every change of stock left a movement whose steps add up to what is held.
  std::int64_t total = 0;
  // Each movement's after minus before equals its delta, and the deltas add up to the final 5, so
  // no change of stock went unrecorded.
  for (const auto& m : movements_of(t, token, p)) {
    EXPECT_EQ(m["stock_after"].get<std::int64_t>() - m["stock_before"].get<std::int64_t>(),
              m["quantity_delta"].get<std::int64_t>());
    total += m["quantity_delta"].get<std::int64_t>();
  }
  EXPECT_EQ(total, 5);
}

// Two people change the same stock at once: both changes count, or, when both showed the
// same stock, one is told to reload. A change is never silently lost.
TEST(Products, ConcurrentStockChangesAreNeverLost) {
  test_service t;
  const auto a = t.sign_in(owner).access_token;
  const auto b = t.sign_in(manager).access_token;
  const auto p = lamp(t, a);
  const auto teak = p["variants"][0]["id"].get<std::string>();
  const auto path = path_of(p) + "/stock";

  // Each of the two workers makes 15 calls.
  constexpr int each = 15;
  {
    // The latch holds both threads until both are ready, so their calls overlap.
    std::latch start(2);
    std::vector<std::thread> workers;
    // The owner adds 2 per call and the manager adds 1, each to Teak. The lambda copies token and
    // delta because the loop variables end with the loop.
    for (const auto& [token, delta] : {std::pair{a, 2}, std::pair{b, 1}})
      workers.emplace_back([&, token, delta] {
        start.arrive_and_wait();
        for (int i = 0; i < each; ++i)
          EXPECT_EQ(call(t, "POST", path, token, {{"quantity_delta", delta}, {"variant_id", teak}})
                        ->status,
                    200);
      });
    for (auto& w : workers) w.join();
  }
  auto now = expect(t, 200, "GET", path_of(p), a);
  // Teak holds 3 + 15 × (2 + 1) = 48, so no increment was lost.
  EXPECT_EQ(now["variants"][0]["stock_quantity"], 3 + each * (2 + 1));
  // Ebony's 4 is added to give the product's 52.
  EXPECT_EQ(now["stock_quantity"], 3 + each * 3 + 4);

  // Both saw the same stock: one lands, the other is refused, in every round.
  constexpr int rounds = 10;
  int landed = 0;
  for (int round = 0; round < rounds; ++round) {
    // Both workers send the same shown stock as expected_stock_quantity, so at most one of them
    // can match.
    const auto shown = expect(t, 200, "GET", path_of(p), a)["variants"][0]["stock_quantity"];
    std::latch start(2);
    std::vector<int> statuses(2);
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
      workers.emplace_back([&, w] {
        start.arrive_and_wait();
        statuses[w] = call(t, "POST", path, w == 0 ? a : b,
                           {{"quantity_delta", w == 0 ? 5 : -1},
                            {"variant_id", teak},
                            {"expected_stock_quantity", shown}})
                          ->status;
      });
    for (auto& w : workers) w.join();
    std::multiset<int> got(statuses.begin(), statuses.end());
    // Each round must give exactly one 200 and one 409.
    EXPECT_EQ(got, (std::multiset<int>{200, 409})) << "round " << round;
    // This relies on the check above: if the owner's +5 did not land, the manager's -1 did.
    landed += statuses[0] == 200 ? 5 : -1;
  }
  now = expect(t, 200, "GET", path_of(p), a);
  EXPECT_EQ(now["variants"][0]["stock_quantity"], 3 + each * 3 + landed);

  // Each landed change is one movement, and the movements chain without a gap.
  auto moves = movements_of(t, a, p);
  std::vector<json> of_teak;
  for (const auto& m : moves)
    if (m["variant_id"] == teak) of_teak.push_back(m);
  // Teak's movements are 1 initial, 2 × 15 from the first phase and 10 from the rounds, which
  // makes 41.
  ASSERT_EQ(of_teak.size(), static_cast<std::size_t>(1 + 2 * each + rounds));
  for (std::size_t i = 0; i + 1 < of_teak.size(); ++i)
    EXPECT_EQ(of_teak[i]["stock_before"], of_teak[i + 1]["stock_after"]);  // newest first
  // The newest movement's stock_after must equal what Teak holds now.
  EXPECT_EQ(of_teak.front()["stock_after"], now["variants"][0]["stock_quantity"]);
  // The oldest movement is the stock set at creation.
  EXPECT_EQ(of_teak.back()["reason"], "initial stock");
}

TEST(Products, StockChangesRecordWhoWhenWhyAndTheStaleShownStockChangesNothing) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  const auto p = expect(t, 201, "POST", list, token, {{"name", "Clay Jug"}, {"stock_quantity", 6}});
  // The real stock is 6, so a shown stock of 5 is stale, and the request is refused with 409 and
  // writes nothing.
  auto res = call(t, "POST", path_of(p) + "/stock", token,
                  {{"quantity_delta", 2}, {"expected_stock_quantity", 5}});
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(detail_of(res), stale);
  // A delta of 0 returns the product unchanged, version included, and writes no movement: only two
  // movements exist below.
  auto same = expect(t, 200, "POST", path_of(p) + "/stock", token, {{"quantity_delta", 0}});
  EXPECT_EQ(same, p);
  auto after =
      expect(t, 200, "POST", path_of(p) + "/stock", token,
             {{"quantity_delta", -2}, {"expected_stock_quantity", 6}, {"reason", "breakage"}});
  EXPECT_EQ(after["stock_quantity"], 4);
  // One real change moves the version from 1 to 2.
  EXPECT_EQ(after["version"], 2);
  const auto moves = movements_of(t, token, p);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0]["quantity_delta"], -2);
  EXPECT_EQ(moves[0]["stock_before"], 6);
  EXPECT_EQ(moves[0]["stock_after"], 4);
  EXPECT_EQ(moves[0]["reason"], "breakage");
  // actor_name is the display name of the member whose token made the change.
  EXPECT_EQ(moves[0]["actor_name"], "Achieng Atieno");
  // A product without variants records its movements with a null variant_id.
  EXPECT_EQ(moves[0]["variant_id"], nullptr);
  EXPECT_FALSE(moves[0]["created_at"].get<std::string>().empty());
  EXPECT_EQ(moves[1]["reason"], "initial stock");
  // Only the -2 change wrote a stock event, with before 6 and after 4.
  const auto events = events_of(t, token, "product.stock_changed", p);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["entity_id"], p["id"]);
  EXPECT_EQ(events[0]["changes"][0]["field"], "stock");
  EXPECT_EQ(events[0]["changes"][0]["before"], 6);
  EXPECT_EQ(events[0]["changes"][0]["after"], 4);
}

TEST(Products, BulkUpdateLandsWholeOrNotAtAll) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto p = lamp(t, token);
  const auto& v = p["variants"];
  // Someone else changes Ebony first: its version moves on.
  const auto ebony = expect(t, 200, "POST", path_of(p) + "/stock", token,
                            {{"quantity_delta", 1}, {"variant_id", v[1]["id"]}})["variants"][1];
  EXPECT_EQ(ebony["version"], 2);
  const auto before = expect(t, 200, "GET", path_of(p), token);
  const auto moves = t.count("product_stock_movements");
  // Ebony's expected_version 1 is stale, so the whole request is refused, and Teak's valid change
  // in the first item is not saved either.
  auto res =
      call(t, "POST", path_of(p) + "/variants/bulk-update", token,
           {{"items",
             {{{"variant_id", v[0]["id"]},
               {"unit_price", "5000"},
               {"stock_quantity", 9},
               {"expected_version", 1}},
              {{"variant_id", v[1]["id"]}, {"unit_price", "5100"}, {"expected_version", 1}}}}});
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(detail_of(res), stale);
  EXPECT_EQ(expect(t, 200, "GET", path_of(p), token), before);
  // The refused bulk update wrote no movement.
  EXPECT_EQ(t.count("product_stock_movements"), moves);

  // Teak becomes 9 and Ebony keeps 5, so the product holds 14.
  const auto after =
      expect(t, 200, "POST", path_of(p) + "/variants/bulk-update", token,
             {{"items",
               {{{"variant_id", v[0]["id"]},
                 {"unit_price", "5000"},
                 {"stock_quantity", 9},
                 {"expected_version", 1}},
                {{"variant_id", v[1]["id"]}, {"unit_price", 5100.5}, {"expected_version", 2}}}}});
  EXPECT_EQ(after["variants"][0]["unit_price"], "5000.00");
  EXPECT_EQ(after["variants"][0]["version"], 2);
  EXPECT_EQ(after["variants"][1]["unit_price"], "5100.50");
  // Ebony was at version 2, so one more change makes 3.
  EXPECT_EQ(after["variants"][1]["version"], 3);
  EXPECT_EQ(after["stock_quantity"], 9 + 5);
  // One bulk update bumps the product's version once.
  EXPECT_EQ(after["version"], before["version"].get<int>() + 1);
  EXPECT_EQ(movements_of(t, token, p)[0]["reason"], "bulk update");
  const auto events = events_of(t, token, "product.variants_bulk_updated", p);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["entity_label"], p["name"]);
}

TEST(Products, EachRouteOpensWithItsKey) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  const auto p = lamp(t, owner_token);
  // A member holding only the listed keys, used to test each route's key on its own.
  const auto stocker =
      member_with(t, {"products.view", "products.update_stock"}, "stock@savannahome.co.ke");
  const auto archiver =
      member_with(t, {"products.view", "products.archive"}, "archive@savannahome.co.ke");
  const std::map<std::string, std::string> tokens{{"agent", t.sign_in(agent).access_token},
                                                  {"viewer", t.sign_in(viewer).access_token},
                                                  {"stocker", stocker.access_token},
                                                  {"archiver", archiver.access_token}};
  const auto teak = p["variants"][0]["id"];
  // Each row holds a role, a method, a path, a body and a status. Both stocker and archiver may
  // move availability. Only stocker may change stock. Neither may bulk-update or delete.
  const std::vector<std::tuple<std::string, std::string, std::string, json, int>> rows{
      {"viewer", "GET", list, nullptr, 200},
      {"agent", "GET", path_of(p) + "/stock-movements", nullptr, 200},
      {"agent", "POST", list, {{"name", "X"}}, 403},
      {"agent", "PATCH", path_of(p), {{"name", "X"}}, 403},
      {"agent", "POST", path_of(p) + "/stock", {{"quantity_delta", 1}, {"variant_id", teak}}, 403},
      {"viewer", "POST", path_of(p) + "/availability", {{"availability", "inactive"}}, 403},
      {"stocker", "POST", path_of(p) + "/availability", {{"availability", "out_of_stock"}}, 200},
      {"archiver", "POST", path_of(p) + "/availability", {{"availability", "inactive"}}, 200},
      {"archiver",
       "POST",
       path_of(p) + "/stock",
       {{"quantity_delta", 1}, {"variant_id", teak}},
       403},
      {"stocker",
       "POST",
       path_of(p) + "/stock",
       {{"quantity_delta", 1}, {"variant_id", teak}},
       200},
      {"stocker",
       "POST",
       path_of(p) + "/variants/bulk-update",
       {{"items", {{{"variant_id", teak}}}}},
       403},
      {"stocker", "DELETE", path_of(p), nullptr, 403},
      {"agent", "DELETE", path_of(p), nullptr, 403},
  };
  for (const auto& [who, method, path, body, status] : rows)
    EXPECT_EQ(call(t, method, path, tokens.at(who), body)->status, status)
        << who << ' ' << method << ' ' << path;
  // Availability moves write the event of where they lead.
  expect(t, 200, "POST", path_of(p) + "/availability", stocker.access_token,
         {{"availability", "active"}});
  // The out_of_stock move wrote availability_changed, the move to inactive wrote disabled, and
  // this move wrote enabled. Each appears exactly once, so the viewer's refused move wrote
  // nothing.
  for (const auto& [action, level] :
       {std::pair{"product.availability_changed", "info"}, std::pair{"product.disabled", "warning"},
        std::pair{"product.enabled", "info"}}) {
    const auto events = events_of(t, owner_token, action, p);
    ASSERT_EQ(events.size(), 1u) << action;
    EXPECT_EQ(events[0]["severity"], level) << action;
  }
}

TEST(Products, AnotherOrganizationsProductsAreNotFound) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto other = register_other(t);
  const auto p = lamp(t, token);
  const auto teak = p["variants"][0]["id"];
  // Every product route answers 404 to another organization's member, as if the product did not
  // exist.
  for (const auto& [method, route, body] :
       {std::tuple{"GET", "", json()}, std::tuple{"PATCH", "", json{{"name", "x"}}},
        std::tuple{"DELETE", "", json()},
        std::tuple{"POST", "/stock", json{{"quantity_delta", 1}, {"variant_id", teak}}},
        std::tuple{"POST", "/availability", json{{"availability", "inactive"}}},
        std::tuple{"POST", "/variants/bulk-update", json{{"items", {{{"variant_id", teak}}}}}},
        std::tuple{"GET", "/stock-movements", json()}})
    EXPECT_EQ(call(t, method, path_of(p) + route, other.access_token, body)->status, 404)
        << method << route;
  // The search total is 0 as well, so the list does not leak the product either.
  EXPECT_EQ(expect(t, 200, "GET", list + "?search=TL-1", other.access_token)["total"], 0);
  // Their SKUs are theirs: the same SKU is free in another organization.
  expect(t, 201, "POST", list, other.access_token, {{"name", "Lamp"}, {"sku", "TL-1"}});
  // The other organization's calls left this product exactly as it was.
  EXPECT_EQ(expect(t, 200, "GET", path_of(p), token), p);
}

TEST(Products, DeletingKeepsOrderLinesAndLeavesCatalogues) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto p = lamp(t, token);
  const auto catalogue = expect(t, 201, "POST", "/api/v1/catalogues", token,
                                {{"name", "Lamps"}, {"product_ids", {p["id"]}}});
  const auto customer =
      expect(t, 200, "GET", "/api/v1/customers?page_size=1", token)["items"][0]["id"];
  const auto order =
      expect(t, 201, "POST", "/api/v1/orders", token,
             {{"customer_id", customer}, {"items", {{{"product_id", p["id"]}, {"quantity", 2}}}}});
  // The order holds 2 lamps, and deleting the product still succeeds.
  EXPECT_EQ(call(t, "DELETE", path_of(p), token)->status, 204);
  EXPECT_EQ(call(t, "GET", path_of(p), token)->status, 404);
  // A second delete finds nothing and answers 404.
  EXPECT_EQ(call(t, "DELETE", path_of(p), token)->status, 404);
  const auto line =
      expect(t, 200, "GET", "/api/v1/orders/" + order["id"].get<std::string>(), token)["items"][0];
  // The order line drops its link to the product but keeps the name, SKU and price it recorded.
  EXPECT_EQ(line["product_id"], nullptr);
  EXPECT_EQ(line["product_name"], p["name"]);
  EXPECT_EQ(line["sku"], "TL-1");
  EXPECT_EQ(line["unit_price"], "4500.00");
  const auto held =
      expect(t, 200, "GET", "/api/v1/catalogues/" + catalogue["id"].get<std::string>(), token);
  EXPECT_EQ(held["product_ids"], json::array());
  // The catalogue loses the product, and that counts as a change to it: its version moves to 2.
  EXPECT_EQ(held["version"], 2);
  const auto events = events_of(t, token, "product.deleted", p);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["severity"], "critical");
  // The deleted product is named in the event by the label it had.
  EXPECT_EQ(events[0]["entity_label"], p["name"]);
  // The SKUs are free again.
  lamp(t, token);
}

// The same values sent back count as no change, and a real edit writes one event naming only the
// fields that changed.
TEST(Products, EditsWriteOneEventNamingTheFieldsAndNothingWhenNothingChanged) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto p = lamp(t, token);
  EXPECT_EQ(events_of(t, token, "product.created", p).size(), 1u);
  const auto events = t.count("audit_events");
  // The form sends every field it shows: the same values are no change.
  auto same = expect(t, 200, "PATCH", path_of(p), token,
                     {{"name", p["name"]},
                      {"sku", p["sku"]},
                      {"unit_price", "4500.00"},
                      {"stock_quantity", 7},
                      {"availability", "active"},
                      {"catalogue_ids", json::array()},
                      {"variants",
                       {{{"id", p["variants"][0]["id"]}, {"name", "Teak"}, {"sku", "TL-1-T"}},
                        {{"id", p["variants"][1]["id"]}, {"name", "Ebony"}, {"sku", "TL-1-E"}}}},
                      {"expected_version", 1}});
  // The same values return the product unchanged at version 1 and write no audit event.
  EXPECT_EQ(same, p);
  EXPECT_EQ(t.count("audit_events"), events);
  expect(t, 200, "PATCH", path_of(p), token,
         {{"name", "Tripod Floor Lamp"}, {"unit_price", "4600"}});
  const auto updated = events_of(t, token, "product.updated", p);
  ASSERT_EQ(updated.size(), 1u);
  std::set<std::string> fields;
  for (const auto& c : updated[0]["changes"]) fields.insert(c["field"]);
  // Only name and unit_price are named in the event.
  EXPECT_EQ(fields, (std::set<std::string>{"name", "unit_price"}));
  // The event is labelled with the new name, not the old one.
  EXPECT_EQ(updated[0]["entity_label"], "Tripod Floor Lamp");
}

TEST(Products, ListSearchesNamesAndSkusOfProductsAndVariantsInNameOrder) {
  test_service t;
  const auto token = t.sign_in(viewer).access_token;
  // availability=all includes inactive products in the ordering check.
  const auto all = expect(t, 200, "GET", list + "?page_size=100&availability=all", token);
  const auto& items = all["items"];
  for (std::size_t i = 1; i < items.size(); ++i)
    EXPECT_LE(text::lower(items[i - 1]["name"].get<std::string>()),
              text::lower(items[i]["name"].get<std::string>()));
  // Search matches variant SKUs in any case and variant names as well as product names. "%25" is
  // the URL form of "%", so the search text is "5%", and it must match no product. An SKU prefix
  // combined with availability=inactive finds only the inactive product.
  for (const auto& [query, names] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"search=SH-SOF-002-olv", {"Naivasha 3-Seater Sofa"}},
           {"search=charcoal", {"Handwoven Wool Rug 160 × 230"}},
           {"search=3 l", {"Cast Iron Sufuria Pot"}},
           {"search=5%25", {}},
           {"search=sh-bed-00&availability=inactive", {"Mvule Bunk Bed"}},
       }) {
    std::vector<std::string> got;
    const auto page = expect(t, 200, "GET", list + "?" + query, token);
    for (const auto& p : page["items"]) got.push_back(p["name"]);
    EXPECT_EQ(got, names) << query;
  }
}

// Lists walk indexes: a search reads the trigram indexes and the rows they name, never the
// whole table.
TEST(Products, ListPathsWalkIndexesNotTables) {
  test_service t;
  // Reads the query plans on the service's own connection.
  auto db = t.app().db.acquire();
  // The plans are read after forget_statistics has run on the connection, so index use cannot come
  // from stored statistics.
  forget_statistics(*db);
  // The four queries are: no filter, active only, a search, and a search with availability.
  std::vector<products::list_query> queries(4);
  queries[1].availability = "active";
  queries[2].search = "sofa";
  queries[3].search = "sh-rug";
  queries[3].availability = "active";
  for (const auto& q : queries) {
    // "org" only fills the organization argument; planning does not need a real one.
    const auto sql = products::build_list("org", q);
    // Both the count and the page statement must avoid full scans.
    for (const auto& statement : {sql.count, sql.page}) {
      auto plan = db->prepare("EXPLAIN QUERY PLAN " + statement);
      for (std::size_t i = 0; i < sql.args.size(); ++i)
        plan.bind(static_cast<int>(i + 1), sql.args[i]);
      while (plan.step()) {
        const auto detail = plan.text(3);
        // Column 3 of EXPLAIN QUERY PLAN is the step's text. Any step starting with SCAN, except
        // the one named found, must be over a virtual table.
        if (detail.rfind("SCAN", 0) == 0 && detail != "SCAN found") {
          EXPECT_NE(detail.find("VIRTUAL TABLE"), std::string::npos)
              << detail << "\n  in " << statement;
        }
      }
    }
  }
}

// What a new user meets: variants in colours and sizes, low and empty stock, products not on
// sale, a stock history, and catalogues made of what the orders sold.
TEST(Products, DemoShopHasVariantsLowStockAndHistory) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // This reads only the first 100 products of the default list.
  const auto all = expect(t, 200, "GET", list + "?page_size=100", token)["items"];
  int with_variants = 0, low = 0, out = 0, inactive = 0;
  for (const auto& p : all) {
    if (!p["variants"].empty()) {
      ++with_variants;
      EXPECT_EQ(p["stock_quantity"], sum_of_variants(p)) << p["name"];
    }
    const auto stock = p["stock_quantity"].get<int>();
    // Low stock here means 1 to 10 units.
    low += stock >= 1 && stock <= 10;
    // A product counts as out of stock only when its availability says so and its stock is 0.
    out += p["availability"] == "out_of_stock" && stock == 0;
    inactive += p["availability"] == "inactive";
  }
  // These are floors, not exact counts.
  EXPECT_GE(with_variants, 6);
  EXPECT_GE(low, 5);
  EXPECT_GE(out, 2);
  EXPECT_GE(inactive, 1);
  EXPECT_FALSE(movements_of(t, token, product_named(t, token, "Naivasha 3-Seater Sofa")).empty());
  // status=all includes draft catalogues, which the check below needs.
  const auto catalogues = expect(t, 200, "GET", "/api/v1/catalogues?status=all", token)["items"];
  std::set<std::string> names, statuses;
  for (const auto& c : catalogues) {
    names.insert(c["name"]);
    statuses.insert(c["status"]);
    // Every catalogue must hold at least one product.
    EXPECT_FALSE(c["product_ids"].empty());
  }
  EXPECT_TRUE(names.contains("Living Room Essentials"));
  EXPECT_TRUE(statuses.contains("draft"));
}

}  // namespace
}  // namespace corvel::testing
