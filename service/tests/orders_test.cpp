// Orders and the first products on the real service: exact money (text in, text out, totals
// computed here), numbering per organization and year under concurrent creates, the three
// statuses with the key each change needs on every route, edits guarded by their version,
// notes that stay, filters, date ranges and search on indexes, the demo shop, and scoping.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <tuple>

#include "domains/orders/repository.hpp"
#include "support/calls.hpp"
#include "util/clock.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace corvel::testing {
namespace {

// Base route for every order call; path_of and every_page build their URLs from it, so changing it
// moves all of them at once.
const std::string list = "/api/v1/orders";
// The 409 detail for a stale expected_version, compared whole, so any change to the service's
// wording fails the edit test.
const std::string stale =
    "This record was modified by another user. Reload the page and try again.";

// The customer search can return partial matches, so the exact display_name picks the id; on no
// match the failure is recorded without stopping and an empty id is returned, which the later
// create then refuses.
std::string customer_named(const test_service& t, const std::string& token,
                           const std::string& name) {
  auto body = expect(t, 200, "GET", "/api/v1/customers?search=" + encoded(name), token);
  for (const auto& c : body["items"])
    if (c["display_name"] == name) return c["id"];
  ADD_FAILURE() << "no customer " << name;
  return {};
}

// Returns the whole product, not just its id, because callers compare its name, price and full
// body; an empty json on no match makes those comparisons fail rather than crash.
json product_named(const test_service& t, const std::string& token, const std::string& name) {
  auto body = expect(t, 200, "GET", "/api/v1/products?search=" + encoded(name), token);
  for (const auto& p : body["items"])
    if (p["name"] == name) return p;
  ADD_FAILURE() << "no product " << name;
  return {};
}

// The audit events with this action recorded for one order (the demo's history holds others).
std::vector<json> events_of(const test_service& t, const std::string& token,
                            const std::string& action, const json& order) {
  // audit_of returns every event with this action across the organization, so keeping only those
  // whose entity_id equals the order's id isolates one order's history.
  std::vector<json> out;
  for (auto& e : audit_of(t, token, action))
    if (e["entity_id"] == order["id"]) out.push_back(std::move(e));
  return out;
}

// Needs order["id"] to be a string; get<std::string> throws on a missing or non-string id.
std::string path_of(const json& order) { return list + "/" + order["id"].get<std::string>(); }

// A line without a product: a name, a quantity and a price.
json line(const std::string& name, int quantity, json price) {
  // The price is a json so a test can send the same amount as text or as a number, e.g. "0.1" and
  // 0.1, and check both give the same total.
  return {{"product_name", name}, {"quantity", quantity}, {"unit_price", std::move(price)}};
}

// Every order the list answers for this query, walking all its pages.
std::vector<json> every_page(const test_service& t, const std::string& token,
                             const std::string& query) {
  // Asks for 100 rows a page and stops once the page number reaches the reported page count, e.g.
  // 340 orders take pages 1 to 4; when pages is 0 the first page still ends the loop, since 1 >=
  // 0.
  std::vector<json> all;
  for (int page = 1;; ++page) {
    auto body = expect(t, 200, "GET",
                       list + "?" + query + "&page_size=100&page=" + std::to_string(page), token);
    for (const auto& item : body["items"]) all.push_back(item);
    if (page >= body["pages"].get<int>()) break;
  }
  return all;
}

// Amounts are held as whole hundredths: "1500.5" reads as 150050 and "007.10" as 710, while more
// than two decimals, any sign, exponent, grouping comma, space or empty text is refused.
TEST(Orders, MoneyTextReadsAndWritesExactly) {
  for (const auto& [text, minor] : std::vector<std::pair<std::string, std::optional<std::int64_t>>>{
           {"1500", 150000},
           {"1500.5", 150050},
           {"1500.50", 150050},
           {"0.05", 5},
           {"007.10", 710},
           {"999999999999.99", money::max_minor},
           {"1000000000000", std::nullopt},  // past the largest amount
           {"99999999999999999999", std::nullopt},
           {"1.005", std::nullopt},
           {"-1", std::nullopt},
           {"+1", std::nullopt},
           {"1.", std::nullopt},
           {".5", std::nullopt},
           {" 1", std::nullopt},
           {"1e3", std::nullopt},
           {"1,500", std::nullopt},
           {"", std::nullopt}}) {
    // parse answers an optional, so a refused text compares equal to std::nullopt and an accepted
    // one to its count of hundredths.
    EXPECT_EQ(money::parse(text), minor) << text;
  }
  // format always writes two decimals and keeps a minus sign: 30 becomes "0.30" and -5 becomes
  // "-0.05".
  for (const auto& [minor, text] :
       std::vector<std::pair<std::int64_t, std::string>>{{0, "0.00"},
                                                         {5, "0.05"},
                                                         {30, "0.30"},
                                                         {150000, "1500.00"},
                                                         {-5, "-0.05"},
                                                         {money::max_minor, "999999999999.99"}})
    EXPECT_EQ(money::format(minor), text) << minor;
  // One hundredth past max_minor is refused instead of carrying on, so totals can never quietly
  // exceed the largest amount.
  EXPECT_EQ(money::add(money::max_minor, 1), std::nullopt);
  EXPECT_EQ(money::times(money::max_minor, 2), std::nullopt);
  // INT64_MAX / 2 times 3 overflows 64 bits itself; times must catch that as well as passing
  // max_minor.
  EXPECT_EQ(money::times(INT64_MAX / 2, 3), std::nullopt);
}

// Each row names the lines, an optional discount and shipping fee, and the subtotal and grand
// total the service must answer.
TEST(Orders, TotalsAreComputedExactlyFromTheLines) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  const auto mary = customer_named(t, token, "Mary Wambui");
  // A null discount or shipping means the field is left out of the body entirely, not sent as
  // zero.
  struct row {
    json items;
    json discount, shipping;
    const char* subtotal;
    const char* grand_total;
  };
  // Traces: 0.1 + 0.2 as text or as floats both give "0.30"; 3 × 1999.99 = 5999.97, plus 350.50,
  // less 100, gives 6250.47; 2 × 1950 = 3900 plus 300 less 5000 is -800, held at 0.00; 100000 ×
  // 999999.99 = 99999999000.00, still under the largest amount.
  const std::vector<row> rows{
      {json::array({line("Tea towel", 1, "0.1"), line("Coaster", 1, "0.2")}), nullptr, nullptr,
       "0.30", "0.30"},
      {json::array({line("Tea towel", 1, 0.1), line("Coaster", 1, 0.2)}), 0, 0, "0.30", "0.30"},
      {json::array({line("Rug", 3, "1999.99")}), "100", "350.5", "5999.97", "6250.47"},
      // A discount above the subtotal and the fee leaves nothing to pay, never less.
      {json::array({line("Basket", 2, 1950)}), "5000", "300", "3900.00", "0.00"},
      {json::array(), nullptr, "500", "0.00", "500.00"},
      {json::array({line("Sofa", 100000, "999999.99")}), nullptr, nullptr, "99999999000.00",
       "99999999000.00"},
  };
  for (const auto& r : rows) {
    // The body sends subtotal and grand_total of "1.00" on purpose; the expected totals below
    // differ, proving the service computes its own.
    json body{{"customer_id", mary},
              {"items", r.items},
              // Totals sent by a client are not the service's: they are ignored.
              {"subtotal", "1.00"},
              {"grand_total", "1.00"}};
    // Only a non-null discount or shipping is set, so the rows cover both an omitted field and an
    // explicit value.
    if (!r.discount.is_null()) body["discount_total"] = r.discount;
    if (!r.shipping.is_null()) body["shipping_total"] = r.shipping;
    auto created = expect(t, 201, "POST", list, token, body);
    EXPECT_EQ(created["subtotal"], r.subtotal) << body.dump();
    EXPECT_EQ(created["grand_total"], r.grand_total) << body.dump();
    // item_count counts lines, not quantities: one line of 100000 sofas counts as 1.
    EXPECT_EQ(created["item_count"], r.items.size());
    // Each line's total must equal its unit price times its quantity under the same exact helpers,
    // so the service cannot round a line differently from money::times.
    for (const auto& l : created["items"])
      EXPECT_EQ(money::parse(l["line_total"].get<std::string>()),
                money::times(*money::parse(l["unit_price"].get<std::string>()),
                             l["quantity"].get<std::int64_t>()));
  }
  // Lines past the largest amount are refused rather than wrapped.
  auto res = call(
      t, "POST", list, token,
      {{"customer_id", mary}, {"items", json::array({line("Sofa", 100000, "999999999999.99")})}});
  // 100000 × 999999999999.99 is far past max_minor, so the create is refused with 422 instead of
  // storing a wrapped number.
  EXPECT_EQ(res->status, 422);
  // rfind(prefix, 0) == 0 is a starts-with test: the detail must begin with the field it blames.
  EXPECT_EQ(detail_of(res).rfind("items", 0), 0u) << res->body;
}

// One order with a catalogue line, an overridden catalogue line and a free line, read back in
// every shape the service offers.
TEST(Orders, CreatedOrdersReadBackWholeWithProductsNotesAndTimeline) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  const auto mary = customer_named(t, token, "Mary Wambui");
  const auto rug = product_named(t, token, "Sisal Runner Rug 80 × 250");
  // The agent's membership id, used to assign the order and then compared in the list row.
  const auto kiprono = membership_of(t, agent);
  // A line with only product_id takes the product's name, sku and price; a line that names them
  // overrides each, with a null sku kept null; the free line has no product and a zero price.
  auto created = expect(t, 201, "POST", list, token,
                        {{"customer_id", mary},
                         {"items", json::array({{{"product_id", rug["id"]}, {"quantity", 2}},
                                                {{"product_id", rug["id"]},
                                                 {"product_name", "Runner, cut to 200"},
                                                 {"sku", nullptr},
                                                 {"quantity", 1},
                                                 {"unit_price", "6500"}},
                                                line("Delivery crate", 1, "0")})},
                         {"payment_status", "pending"},
                         {"fulfillment_status", "preparing"},
                         {"status", "confirmed"},
                         {"delivery_address", "House 4, Riverside Drive\nWestlands"},
                         {"customer_note", "Call before coming"},
                         {"internal_note", "Paid via M-Pesa, ref QJK4X7T2LM"},
                         {"assigned_membership_id", kiprono},
                         {"discount_total", 500},
                         {"shipping_total", "800.00"}});
  // The year comes from created_at's first four characters, so the number must start with "ORD-"
  // plus the creation year and a dash.
  const auto year = created["created_at"].get<std::string>().substr(0, 4);
  EXPECT_EQ(created["order_number"].get<std::string>().rfind("ORD-" + year + "-", 0), 0u);
  EXPECT_EQ(created["customer_name"], "Mary Wambui");
  EXPECT_EQ(created["status"], "confirmed");
  EXPECT_EQ(created["payment_status"], "pending");
  EXPECT_EQ(created["fulfillment_status"], "preparing");
  EXPECT_EQ(created["currency"], "KES");
  EXPECT_EQ(created["version"], 1);
  ASSERT_EQ(created["items"].size(), 3u);
  // The first line sent no name, so the product's own name fills it.
  EXPECT_EQ(created["items"][0]["product_name"], rug["name"]);  // the product's, by default
  EXPECT_EQ(created["items"][0]["sku"], "SH-RUG-002");
  EXPECT_EQ(created["items"][0]["unit_price"], rug["unit_price"]);
  // 15800.00 for two units means the product's price is 7900.00; with 6500 and 0 for the other
  // lines the subtotal is 22300.00, and 22300 − 500 + 800 gives the 22600.00 grand total.
  EXPECT_EQ(created["items"][0]["line_total"], "15800.00");
  EXPECT_EQ(created["items"][1]["product_name"], "Runner, cut to 200");
  EXPECT_TRUE(created["items"][1]["sku"].is_null());
  EXPECT_TRUE(created["items"][2]["product_id"].is_null());
  EXPECT_EQ(created["subtotal"], "22300.00");
  EXPECT_EQ(created["grand_total"], "22600.00");
  EXPECT_EQ(created["delivery_address"], "House 4, Riverside Drive\nWestlands");
  // The internal note is stored as a staff note, never copied into the customer-facing note.
  EXPECT_EQ(created["customer_note"], "Call before coming");  // never the internal note
  ASSERT_EQ(created["notes"].size(), 1u);
  EXPECT_EQ(created["notes"][0]["body"], "Paid via M-Pesa, ref QJK4X7T2LM");
  // The timeline is newest first, so the note written during the create appears above "Order
  // created".
  std::vector<std::string> titles;
  for (const auto& e : created["timeline"]) titles.push_back(e["title"]);
  EXPECT_EQ(titles, (std::vector<std::string>{"Internal note added", "Order created"}));
  // Exactly one creation event, labelled with the order number rather than its id.
  const auto events = events_of(t, token, "order.created", created);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["entity_label"], created["order_number"]);

  // A list row is the short form; the single read is the whole order again.
  const auto row = expect(t, 200, "GET", list + "?page_size=1", token)["items"][0];
  // The whole row is compared as json, so any extra or missing field in the short form fails, not
  // only a wrong value.
  EXPECT_EQ(row, (json{{"id", created["id"]},
                       {"order_number", created["order_number"]},
                       {"customer_id", mary},
                       {"customer_name", "Mary Wambui"},
                       {"status", "confirmed"},
                       {"payment_status", "pending"},
                       {"fulfillment_status", "preparing"},
                       {"item_count", 3},
                       {"grand_total", "22600.00"},
                       {"currency", "KES"},
                       {"assigned_membership_id", kiprono},
                       {"created_at", created["created_at"]},
                       {"updated_at", created["updated_at"]}}));
  // A single read must equal the create's answer field for field, timeline and notes included.
  EXPECT_EQ(expect(t, 200, "GET", path_of(created), token), created);

  // Defaults: a draft, unpaid and unfulfilled, with no lines.
  auto plain = expect(t, 201, "POST", list, token, {{"customer_id", mary}});
  for (const auto& [field, value] :
       {std::pair{"status", "draft"}, std::pair{"payment_status", "unpaid"},
        std::pair{"fulfillment_status", "unfulfilled"}, std::pair{"grand_total", "0.00"},
        std::pair{"delivery_address", ""}, std::pair{"customer_note", ""}})
    EXPECT_EQ(plain[field], value) << field;
  EXPECT_TRUE(plain["notes"].empty());
}

// Many callers creating at once must each get a different number, with no gaps, counted per
// organization and per year.
TEST(Orders, NumbersStayDistinctPerOrganizationAndYearUnderConcurrentCreates) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto mary = customer_named(t, token, "Mary Wambui");
  // 6 threads making 6 orders each, 36 creates in all.
  constexpr int threads = 6, each = 6;
  std::vector<std::vector<std::string>> numbers(threads);
  std::vector<std::thread> workers;
  for (int w = 0; w < threads; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < each; ++i) {
        auto res = call(t, "POST", list, token, {{"customer_id", mary}});
        // Only 201 answers are kept, so any failed create leaves a thread short and the size check
        // below reports it.
        if (res && res->status == 201) numbers[w].push_back(body_of(res)["order_number"]);
      }
    });
  for (auto& w : workers) w.join();
  std::set<std::string> issued;
  for (const auto& mine : numbers) {
    EXPECT_EQ(mine.size(), static_cast<std::size_t>(each));
    // Numbers are zero-padded to a fixed width, so text order matches numeric order and each
    // thread's own numbers must rise.
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));  // each caller sees them rise
    issued.insert(mine.begin(), mine.end());
  }
  // 36 distinct numbers in the set proves no two creates got the same one.
  EXPECT_EQ(issued.size(), static_cast<std::size_t>(threads * each));
  // They follow on from the highest number of the year, one by one.
  const auto last = *issued.rbegin();
  const auto year = last.substr(4, 4);
  const auto top = std::stoll(last.substr(9));
  std::set<std::string> expected;
  // The 36 numbers must be exactly top − 35 through top, e.g. 305 to 340 when top is 340, so none
  // was skipped.
  for (auto n = top - threads * each + 1; n <= top; ++n)
    expected.insert(orders::number_text(std::stoi(year), n));
  EXPECT_EQ(issued, expected);

  // Another organization counts from one; a new year starts again at one.
  const auto other = register_other(t);
  const auto zawadi = expect(t, 201, "POST", "/api/v1/customers", other.access_token,
                             {{"display_name", "Zawadi"}, {"primary_phone", "0712 000 999"}});
  EXPECT_EQ(expect(t, 201, "POST", list, other.access_token,
                   {{"customer_id", zawadi["id"]}})["order_number"],
            "ORD-" + year + "-000001");
  // Advancing 366 days crosses into the next calendar year whatever the current date, so the next
  // number must restart at 000001.
  t.app().clock.advance(366 * 86400);
  const auto later = t.sign_in(owner).access_token;
  const auto next_year = expect(t, 201, "POST", list, later, {{"customer_id", mary}});
  EXPECT_EQ(next_year["order_number"],
            "ORD-" + next_year["created_at"].get<std::string>().substr(0, 4) + "-000001");
}

// Each change carries its own permission, and the same change sent through the status route, the
// edit route or the create route needs the same one.
TEST(Orders, EachChangeNeedsItsKeyWhicheverRouteSendsIt) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  const auto agent_token = t.sign_in(agent).access_token;  // no orders.cancel, orders.assign
  // A member holding only view and edit, so payment and fulfillment changes must be refused to it.
  const auto editor = member_with(t, {"orders.view", "orders.edit"}, "editor@savannahome.co.ke");
  const auto mary = customer_named(t, owner_token, "Mary Wambui");
  const auto kiprono = membership_of(t, agent);
  auto order = expect(t, 201, "POST", list, owner_token,
                      {{"customer_id", mary}, {"assigned_membership_id", kiprono}});
  const auto path = path_of(order);
  const auto& agent_ = agent_token;
  const auto& editor_ = editor.access_token;
  // Each row gives who calls, the method, the route suffix ("create" means POSTing a new order to
  // the list), the body, the expected status and the permission name the refusal must mention.
  const std::vector<std::tuple<std::string, std::string, std::string, json, int, std::string>> rows{
      {"agent", "POST", "/status", {{"status", "cancelled"}}, 403, "orders.cancel"},
      {"agent", "PATCH", "", {{"status", "cancelled"}}, 403, "orders.cancel"},
      {"agent", "PATCH", "", {{"assigned_membership_id", nullptr}}, 403, "orders.assign"},
      {"agent", "POST", "create", {{"assigned_membership_id", kiprono}}, 403, "orders.assign"},
      {"agent", "POST", "create", {{"status", "cancelled"}}, 403, "orders.cancel"},
      {"editor", "PATCH", "", {{"payment_status", "paid"}}, 403, "orders.update_payment"},
      {"editor", "PATCH", "", {{"fulfillment_status", "ready"}}, 403, "orders.update_fulfillment"},
      {"editor",
       "POST",
       "/payment-status",
       {{"payment_status", "paid"}},
       403,
       "orders.update_payment"},
      // The values the order already has need no key: the form sends every field.
      {"agent", "PATCH", "", {{"assigned_membership_id", kiprono}, {"status", "draft"}}, 200, ""},
      {"editor",
       "PATCH",
       "",
       {{"payment_status", "unpaid"}, {"delivery_address", "Karen"}},
       200,
       ""},
  };
  for (const auto& [who, method, route, body, status, key] : rows) {
    const auto& token = who == "agent" ? agent_ : editor_;
    // A snapshot before each call; a refused call must leave the whole order, version included,
    // exactly as it was.
    const auto before = expect(t, 200, "GET", path, owner_token);
    json sent = body;
    // Create rows need a customer or they would be refused for the missing customer_id instead of
    // the permission.
    if (route == "create") sent["customer_id"] = mary;
    // Create rows post to the list; the others append their suffix to the order's path, an empty
    // suffix meaning the order itself.
    auto res = call(t, method, route == "create" ? list : path + route, token, sent);
    EXPECT_EQ(res->status, status) << who << ' ' << method << ' ' << route << ' ' << sent.dump();
    if (status == 403) {
      EXPECT_NE(detail_of(res).find(key), std::string::npos) << res->body;
      EXPECT_EQ(expect(t, 200, "GET", path, owner_token), before) << sent.dump();
    }
  }
  // What the agent may do: move the status, the payment and the fulfillment.
  expect(t, 200, "POST", path + "/status", agent_token, {{"status", "processing"}});
  expect(t, 200, "PATCH", path, agent_token, {{"payment_status", "paid"}});
  expect(t, 200, "POST", path + "/fulfillment-status", agent_token,
         {{"fulfillment_status", "ready"}});
}

// No transition is forbidden: each status can follow any other, and each real change raises the
// version and adds a timeline entry and an audit event.
TEST(Orders, AnyStatusFollowsAnyOtherWithItsTimelineAndAudit) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto mary = customer_named(t, token, "Mary Wambui");
  auto order = expect(t, 201, "POST", list, token, {{"customer_id", mary}});
  const auto path = path_of(order);
  // Each entry names the route, the body field, the timeline title's prefix, the audit action and
  // the values set in turn.
  struct call_of {
    std::string route, field, title, action;
    std::vector<std::string> values;
  };
  // The values start by jumping from draft straight to completed, and every value differs from the
  // one before, so each call is a real change.
  const std::vector<call_of> calls{
      {"/status",
       "status",
       "Status changed to ",
       "order.status_changed",
       {"completed", "draft", "processing", "confirmed", "cancelled", "completed"}},
      {"/payment-status",
       "payment_status",
       "Payment marked ",
       "order.payment_status_changed",
       {"refunded", "paid", "failed", "pending", "unpaid"}},
      {"/fulfillment-status",
       "fulfillment_status",
       "Fulfillment marked ",
       "order.fulfillment_status_changed",
       {"delivered", "cancelled", "unfulfilled", "ready", "shipped", "preparing"}},
  };
  // Starts at the created version 1; the 6 + 5 + 6 = 17 changes leave it at 18 by the end of the
  // loop.
  std::int64_t version = 1;
  for (const auto& c : calls) {
    std::size_t moves = 0;
    for (const auto& value : c.values) {
      auto answer = expect(t, 200, "POST", path + c.route, token, {{c.field, value}});
      EXPECT_EQ(answer[c.field], value);
      EXPECT_EQ(answer["version"], ++version);
      // Cancelling has its own title and its own audit action, order.cancelled, so it is not
      // counted as a status move: the status run counts 5 moves, not 6.
      const auto title = c.field == "status" && value == "cancelled"
                             ? std::string("Order cancelled")
                             : c.title + value;
      EXPECT_EQ(answer["timeline"][0]["title"], title);
      if (!(c.field == "status" && value == "cancelled")) ++moves;
      // The value it already has: nothing is written.
      const auto audit_before = t.count("audit_events");
      EXPECT_EQ(expect(t, 200, "POST", path + c.route, token, {{c.field, value}}), answer);
      EXPECT_EQ(t.count("audit_events"), audit_before);
    }
    // Audit events per action must match the real changes counted, never the repeats.
    EXPECT_EQ(events_of(t, token, c.action, order).size(), moves) << c.action;
  }
  // Cancelling keeps its reason and is a warning; moving on clears the reason.
  auto cancelled = expect(t, 200, "POST", path + "/status", token,
                          {{"status", "cancelled"}, {"cancellation_reason", "Paid twice"}});
  EXPECT_EQ(cancelled["cancellation_reason"], "Paid twice");
  EXPECT_EQ(cancelled["timeline"][0]["body"], "Paid twice");
  const auto cancels = events_of(t, token, "order.cancelled", order);
  ASSERT_EQ(cancels.size(), 2u);
  EXPECT_EQ(cancels[0]["severity"], "warning");
  // Moving away from cancelled clears the reason back to null.
  EXPECT_TRUE(
      expect(t, 200, "POST", path + "/status", token, {{"status", "draft"}})["cancellation_reason"]
          .is_null());
  // shipped is not an order status, paid_twice is no payment status, and an empty body names no
  // fulfillment, so each route refuses with 422.
  for (const auto& [route, body] :
       {std::pair{"/status", json{{"status", "shipped"}}},
        std::pair{"/payment-status", json{{"payment_status", "paid_twice"}}},
        std::pair{"/fulfillment-status", json::object()}})
    EXPECT_EQ(call(t, "POST", path + route, token, body)->status, 422) << route;
}

// One edit can change every field together; sending the same values again writes nothing, and an
// outdated version writes nothing at all.
TEST(Orders, EditsSaveEveryFieldOnceAndAStaleVersionChangesNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto mary = customer_named(t, token, "Mary Wambui");
  const auto amina = membership_of(t, "amina@savannahome.co.ke");
  auto order = expect(t, 201, "POST", list, token,
                      {{"customer_id", mary},
                       {"items", json::array({line("Kikoi", 1, "3200")})},
                       {"customer_note", "Blue please"}});
  const auto path = path_of(order);
  t.app().clock.advance(1);
  // 2 × 3200 + 0.10 gives 6400.10; less 400.10 and plus 300 gives 6300.00.
  auto edited = expect(t, 200, "PATCH", path, token,
                       {{"expected_version", 1},
                        {"items", json::array({line("Kikoi", 2, "3200"), line("Shuka", 1, 0.1)})},
                        {"discount_total", "400.1"},
                        {"shipping_total", 300},
                        {"status", "confirmed"},
                        {"payment_status", "paid"},
                        {"fulfillment_status", "preparing"},
                        {"assigned_membership_id", amina},
                        {"delivery_address", "Kilimani"},
                        {"customer_note", "Blue please"},  // unchanged
                        {"internal_note", "M-Pesa ref QJK4X7T2LM"}});
  EXPECT_EQ(edited["version"], 2);
  EXPECT_EQ(edited["subtotal"], "6400.10");
  EXPECT_EQ(edited["grand_total"], "6300.00");
  EXPECT_EQ(edited["item_count"], 2);
  EXPECT_EQ(edited["customer_note"], "Blue please");
  EXPECT_EQ(edited["notes"][0]["body"], "M-Pesa ref QJK4X7T2LM");
  EXPECT_EQ(edited["assigned_membership_id"], amina);
  std::multiset<std::string> newest;
  for (const auto& e : edited["timeline"])
    if (e["created_at"] == edited["updated_at"]) newest.insert(e["title"]);
  // One edit yields a separate entry per kind of change; the unchanged customer note adds none.
  EXPECT_EQ(newest, (std::multiset<std::string>{
                        "Order updated", "Status changed to confirmed", "Payment marked paid",
                        "Fulfillment marked preparing", "Agent assigned", "Internal note added"}));
  for (const auto* action :
       {"order.updated", "order.status_changed", "order.payment_status_changed",
        "order.fulfillment_status_changed", "order.assigned", "order.note_added"})
    EXPECT_EQ(events_of(t, token, action, order).size(), 1u) << action;
  std::set<std::string> fields;
  const auto updated = events_of(t, token, "order.updated", order);
  ASSERT_EQ(updated.size(), 1u);
  for (const auto& c : updated[0]["changes"]) fields.insert(c["field"]);
  // The general update event lists only the plain fields; status, payment, fulfillment, assignment
  // and the note are logged as their own events instead.
  EXPECT_EQ(fields, (std::set<std::string>{"item_count", "discount_total", "shipping_total",
                                           "grand_total", "delivery_address"}));

  // The same values again change nothing, the version included.
  const auto audit_before = t.count("audit_events");
  // The same amounts in other spellings, "400.10" and "0.10", compare equal as amounts, so nothing
  // changes and the version stays 2.
  json same{
      {"expected_version", 2}, {"discount_total", "400.10"}, {"delivery_address", "Kilimani"}};
  same["items"] = json::array({line("Kikoi", 2, "3200"), line("Shuka", 1, "0.10")});
  EXPECT_EQ(expect(t, 200, "PATCH", path, token, same), edited);
  EXPECT_EQ(t.count("audit_events"), audit_before);

  // A stale version: the exact refusal, and nothing of the body lands.
  for (const auto& body : {json{{"expected_version", 1}, {"delivery_address", "Karen"}},
                           json{{"expected_version", 1}, {"internal_note", "Lost"}}}) {
    auto res = call(t, "PATCH", path, token, body);
    EXPECT_EQ(res->status, 409);
    EXPECT_EQ(detail_of(res), stale);
  }
  // The order still equals the last good edit and no audit row was added.
  EXPECT_EQ(expect(t, 200, "GET", path, token), edited);
  EXPECT_EQ(t.count("audit_events"), audit_before);

  // A note through its own route stays with the order; null unassigns.
  auto note = expect(t, 201, "POST", path + "/notes", token,
                     {{"body", "  Rider booked for Thursday.\nGate code 4411  "}});
  EXPECT_EQ(note["body"], "Rider booked for Thursday.\nGate code 4411");
  auto read = expect(t, 200, "GET", path, token);
  // The new note is first in the list, the newest first, and sits beside the one from the edit.
  EXPECT_EQ(read["notes"][0], note);
  EXPECT_EQ(read["notes"].size(), 2u);
  EXPECT_EQ(read["timeline"][0]["body"], note["body"]);
  EXPECT_EQ(events_of(t, token, "order.note_added", order).size(), 2u);
  // A missing body, one that is only spaces and one of 5001 characters are each refused.
  for (const auto& body :
       {json::object(), json{{"body", "  "}}, json{{"body", std::string(5001, 'x')}}})
    EXPECT_EQ(call(t, "POST", path + "/notes", token, body)->status, 422) << body.dump();
  // Sending null for the assignee removes it and adds an "Agent unassigned" entry.
  auto unassigned = expect(t, 200, "PATCH", path, token, {{"assigned_membership_id", nullptr}});
  EXPECT_TRUE(unassigned["assigned_membership_id"].is_null());
  EXPECT_EQ(unassigned["timeline"][0]["title"], "Agent unassigned");
}

// Every bad field answers 422 with a detail that starts with that field's path, and nothing is
// written.
TEST(Orders, RefusedInputIsNamedAndWritesNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto mary = customer_named(t, token, "Mary Wambui");
  const auto other = register_other(t);
  const auto theirs = expect(t, 201, "POST", "/api/v1/customers", other.access_token,
                             {{"display_name", "Zawadi"}, {"primary_phone", "0712 000 999"}});
  const json ok = {{"customer_id", mary}};
  // with copies the valid body and replaces one field; with_line wraps a single line as the items
  // array.
  auto with = [&](const char* field, json value) {
    auto body = ok;
    body[field] = std::move(value);
    return body;
  };
  auto with_line = [&](json l) { return with("items", json::array({std::move(l)})); };
  // Each row's expected prefix names the field to blame, down to a line's field, e.g.
  // "items[0].unit_price:"; a customer of another organization is refused just like an unknown id,
  // and a member who is no longer active cannot be assigned.
  const std::vector<std::pair<json, std::string>> rows{
      {json::object(), "customer_id:"},
      {with("customer_id", theirs["id"]), "customer_id:"},
      {with("customer_id", "no-such-customer"), "customer_id:"},
      {with("currency", "USD"), "currency:"},
      {with("status", "shipped"), "status:"},
      {with("payment_status", "partly"), "payment_status:"},
      {with("fulfillment_status", "lost"), "fulfillment_status:"},
      {with("discount_total", "1.001"), "discount_total:"},
      {with("discount_total", -1), "discount_total:"},
      {with("shipping_total", "-5"), "shipping_total:"},
      {with("shipping_total", "KES 300"), "shipping_total:"},
      {with("shipping_total", 1e20), "shipping_total:"},
      {with("delivery_address", std::string(501, 'a')), "delivery_address:"},
      {with("customer_note", std::string(2001, 'a')), "customer_note:"},
      {with("assigned_membership_id", membership_of(t, "juma@savannahome.co.ke")),
       "assigned_membership_id:"},  // deactivated
      {with("items", "two sofas"), "items:"},
      {with_line(line("Rug", 1, "1.005")), "items[0].unit_price:"},
      {with_line(line("Rug", 1, 1.005)), "items[0].unit_price:"},
      {with_line(line("Rug", 1, "-1")), "items[0].unit_price:"},
      {with_line(line("Rug", 0, "1")), "items[0].quantity:"},
      {with_line({{"product_name", "Rug"}, {"quantity", 1.5}, {"unit_price", "1"}}),
       "items[0].quantity:"},
      {with_line({{"product_name", "Rug"}, {"quantity", 1}}), "items[0].unit_price:"},
      {with_line({{"quantity", 1}, {"unit_price", "1"}}), "items[0].product_name:"},
      {with_line({{"product_id", "no-such-product"}, {"quantity", 1}}), "items[0].product_id:"},
  };
  // Counts before the refusals; none may add an order or an audit row.
  const auto orders_before = t.count("orders");
  const auto audit_before = t.count("audit_events");
  for (const auto& [body, field] : rows) {
    auto res = call(t, "POST", list, token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << body.dump() << " → " << res->body;
  }
  EXPECT_EQ(t.count("orders"), orders_before);
  EXPECT_EQ(t.count("audit_events"), audit_before);

  auto order = expect(t, 201, "POST", list, token, ok);
  // On edit, the order number and grand total are refused outright, unlike the create, which
  // ignores sent totals; a body with one good field and one bad one is refused whole.
  for (const auto& [body, field] :
       {std::pair{json{{"order_number", "ORD-1"}}, "order_number:"},
        std::pair{json{{"grand_total", "1.00"}}, "grand_total:"},
        std::pair{json{{"customer_id", nullptr}}, "customer_id:"},
        std::pair{json{{"expected_version", "one"}}, "expected_version:"},
        std::pair{json{{"delivery_address", "Karen"}, {"discount_total", "0.001"}},
                  "discount_total:"}}) {
    auto res = call(t, "PATCH", path_of(order), token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << res->body;
  }
  // The order still has version 1, so none of the refused edits was partly applied.
  EXPECT_EQ(expect(t, 200, "GET", path_of(order), token)["version"], 1);

  // List queries are checked too: an unknown status, sort or page size over 100, and a time with
  // no zone or no time at all.
  for (const auto& [query, field] :
       {std::pair{"?status=shipped", "status:"},
        std::pair{"?payment_status=paid2", "payment_status:"}, std::pair{"?sort=cheapest", "sort:"},
        std::pair{"?page_size=101", "page_size:"},
        std::pair{"?created_from=2026-03-01T00:00:00", "created_from:"},  // no zone
        std::pair{"?created_to=yesterday", "created_to:"}}) {
    auto res = call(t, "GET", list + query, token);
    EXPECT_EQ(res->status, 422) << query;
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << detail_of(res);
  }
}

// Every count is checked against the whole default list fetched page by page, so filters cannot
// pass by only looking at one page.
TEST(Orders, FiltersDateRangesSearchAndSortsAnswerFromTheWholeList) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // The default list must be newest first; ISO times in one format compare correctly as text.
  const auto everyone = every_page(t, token, "");
  ASSERT_GE(everyone.size(), 300u);
  for (std::size_t i = 1; i < everyone.size(); ++i)
    EXPECT_GE(everyone[i - 1]["created_at"], everyone[i]["created_at"]);  // newest first

  // Each filter keeps exactly the rows that match it, counted in full.
  for (const auto& [field, value] :
       {std::pair{"status", "processing"}, std::pair{"payment_status", "pending"},
        std::pair{"fulfillment_status", "ready"}, std::pair{"status", "cancelled"}}) {
    // The bool from the comparison adds 1 for each match, giving the count the filter must return.
    std::size_t expected = 0;
    for (const auto& o : everyone) expected += o[field] == value;
    const auto found = every_page(t, token, std::string(field) + "=" + value);
    EXPECT_EQ(found.size(), expected) << field << '=' << value;
    EXPECT_GT(expected, 0u) << field << '=' << value;
  }
  // The customer profile's list: that customer's orders, all of them.
  const auto& customer = everyone[3]["customer_id"];
  std::size_t of_customer = 0;
  for (const auto& o : everyone) of_customer += o["customer_id"] == customer;
  EXPECT_EQ(every_page(t, token, "customer_id=" + customer.get<std::string>()).size(), of_customer);
  const auto paid_ready =
      every_page(t, token, "payment_status=paid&fulfillment_status=ready&status=all");
  for (const auto& o : paid_ready) EXPECT_EQ(o["fulfillment_status"], "ready");

  // A date range: from inclusive, to exclusive, instants with any zone.
  const auto& pivot = everyone[everyone.size() / 2];
  const auto at = *parse_instant(pivot["created_at"].get<std::string>());
  std::size_t before = 0, since = 0;
  for (const auto& o : everyone) (o["created_at"] < pivot["created_at"] ? before : since) += 1;
  // Adds three hours and swaps the trailing "Z" for "+03:00", e.g. 09:00Z is written 12:00+03:00,
  // the same instant, so zones must be honoured.
  const auto nairobi = [](std::int64_t ms) {  // the same instant written at +03:00
    auto text = iso_time_ms(ms + 3 * 3600 * 1000);
    return encoded(text.substr(0, text.size() - 1) + "+03:00");
  };
  EXPECT_EQ(every_page(t, token, "created_from=" + nairobi(at)).size(), since);
  EXPECT_EQ(every_page(t, token, "created_to=" + nairobi(at)).size(), before);
  // The demo data holds at least five orders from the last seven days.
  const auto this_week = every_page(
      t, token, "created_from=" + encoded(iso_time_ms(t.app().clock.now_ms() - 7 * 86400000LL)));
  EXPECT_GE(this_week.size(), 5u);

  // Search: a whole number finds its order; a name finds that customer's orders, any case.
  const auto& some = everyone[7];
  // A full order number must find exactly that order.
  const auto by_number =
      every_page(t, token, "search=" + encoded(some["order_number"].get<std::string>()));
  ASSERT_EQ(by_number.size(), 1u);
  EXPECT_EQ(by_number[0]["id"], some["id"]);
  const auto name = some["customer_name"].get<std::string>();
  // The surname is everything after the first space of the customer's name.
  const auto surname = name.substr(name.find(' ') + 1);
  std::size_t theirs = 0;
  for (const auto& o : everyone)
    theirs += text::lower(o["customer_name"].get<std::string>()).find(text::lower(surname)) !=
              std::string::npos;
  // The surname as written, lower-cased and cut to two letters; only searches of three or more
  // characters must return every matching order, but every result of any search must match by name
  // or by number.
  for (const auto& typed : {surname, text::lower(surname), surname.substr(0, 2)}) {
    const auto found = every_page(t, token, "search=" + encoded(typed));
    if (typed.size() >= 3) {
      EXPECT_EQ(found.size(), theirs) << typed;
    }
    for (const auto& o : found) {
      const bool named =
          text::lower(o["customer_name"].get<std::string>()).find(text::lower(typed)) !=
          std::string::npos;
      const bool numbered = o["order_number"].get<std::string>().find(typed) != std::string::npos;
      EXPECT_TRUE(named || numbered) << typed << " → " << o.dump();
    }
  }

  // Sorts.
  for (const auto& [sort, field, descending] : {std::tuple{"created_asc", "created_at", false},
                                                std::tuple{"updated_desc", "updated_at", true}}) {
    const auto sorted = every_page(t, token, std::string("sort=") + sort);
    ASSERT_EQ(sorted.size(), everyone.size());
    for (std::size_t i = 1; i < sorted.size(); ++i)
      EXPECT_TRUE(descending ? sorted[i - 1][field] >= sorted[i][field]
                             : sorted[i - 1][field] <= sorted[i][field])
          << sort;
  }
  // Totals are compared as amounts, because as text "900.00" sorts after "10000.00".
  for (const auto& [sort, descending] :
       {std::pair{"total_desc", true}, std::pair{"total_asc", false}}) {
    const auto sorted = every_page(t, token, std::string("sort=") + sort + "&status=completed");
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      const auto a = *money::parse(sorted[i - 1]["grand_total"].get<std::string>());
      const auto b = *money::parse(sorted[i]["grand_total"].get<std::string>());
      EXPECT_TRUE(descending ? a >= b : a <= b) << sort;
    }
  }
}

// Each list query's count and page statements are planned by SQLite, and any full pass they make
// must be over an allowed structure.
TEST(Orders, ListPathsWalkIndexesNotTables) {
  test_service t;
  const auto org = demo_organization_id(t);
  auto db = t.app().db.acquire();
  forget_statistics(*db);
  // Twelve queries; the first keeps every default, the others add filters, ranges, searches and
  // sorts.
  std::vector<orders::list_query> queries(12);
  queries[1].status = "processing";
  queries[2].status = "processing";
  queries[2].payment_status = "paid";
  queries[3].fulfillment_status = "ready";
  queries[4].customer_id = "c";
  queries[5].created_from = "2026-01-01T00:00:00.000Z";
  queries[5].created_to = "2026-02-01T00:00:00.000Z";
  queries[6].status = "completed";
  queries[6].created_from = "2026-01-01T00:00:00.000Z";
  queries[7].search = "ORD-2026-000012";
  queries[8].search = "wambui";
  queries[8].payment_status = "paid";
  queries[9].search = "12";
  queries[10].sort = "total_desc";
  queries[11].sort = "updated_desc";
  for (const auto& q : queries) {
    const auto sql = orders::build_list(org, q);
    // Both the count and the page statement must stay on indexes.
    for (const auto& statement : {sql.count, sql.page}) {
      auto plan = db->prepare("EXPLAIN QUERY PLAN " + statement);
      // SQLite's parameters are numbered from 1, so argument i binds to position i + 1.
      for (std::size_t i = 0; i < sql.args.size(); ++i)
        plan.bind(static_cast<int>(i + 1), sql.args[i]);
      while (plan.step()) {
        // Column 3 of EXPLAIN QUERY PLAN is the step's detail text, such as "SCAN found" or
        // "SEARCH ... USING INDEX".
        const auto detail = plan.text(3);
        // A SCAN is a pass over a whole table or index: only the search indexes, the matches
        // they found ("found") and a search's page of sorted keys ("top") may be read so.
        const bool matches = detail == "SCAN found" || detail == "SCAN top" ||
                             detail.rfind("SCAN (subquery", 0) == 0;
        // Any other SCAN passes the test only if it is over a virtual table.
        if (detail.rfind("SCAN", 0) == 0 && !matches) {
          EXPECT_NE(detail.find("VIRTUAL TABLE"), std::string::npos)
              << detail << "\n  in " << statement;
        }
      }
    }
  }
}

// What a new user meets: months of orders in every combination a shop meets, paid through
// M-Pesa, some today and this week, and customers whose spending shows.
TEST(Orders, DemoShopShowsEveryKindOfOrder) {
  // The demo shop must show every value of every status and a spread of recent and old orders.
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto everyone = every_page(t, token, "");
  EXPECT_GE(everyone.size(), 300u);
  std::set<std::string> statuses, payments, fulfillments;
  std::size_t assigned = 0, today = 0;
  // A day ago as ISO text, compared as text against created_at.
  const auto day_ago = iso_time_ms(t.app().clock.now_ms() - 86400000LL);
  for (const auto& o : everyone) {
    statuses.insert(o["status"]);
    payments.insert(o["payment_status"]);
    fulfillments.insert(o["fulfillment_status"]);
    assigned += !o["assigned_membership_id"].is_null();
    today += o["created_at"] >= day_ago;
  }
  // Every value used earlier appears: 5 order statuses, 5 payment statuses and 6 fulfillment
  // statuses.
  EXPECT_EQ(statuses.size(), 5u);
  EXPECT_EQ(payments.size(), 5u);
  EXPECT_EQ(fulfillments.size(), 6u);
  EXPECT_GT(assigned, 20u);
  EXPECT_GE(today, 3u);
  EXPECT_GT(every_page(t, token, "status=processing&fulfillment_status=ready").size(), 0u);
  EXPECT_GT(every_page(t, token, "status=draft&payment_status=unpaid").size(), 0u);
  // The oldest order is at least 150 days old, so the data spans months.
  EXPECT_LE(everyone.back()["created_at"], iso_time_ms(t.app().clock.now_ms() - 150 * 86400000LL));

  // A completed, paid order carries its M-Pesa reference, discounts and fees occur.
  bool discounted = false, delivered_for_a_fee = false, referenced = false;
  // Up to 40 completed and paid orders; each is read whole, since list rows omit discount,
  // shipping and notes.
  const auto settled =
      expect(t, 200, "GET", list + "?status=completed&payment_status=paid&page_size=40", token);
  for (const auto& row : settled["items"]) {
    // Stops reading once all three kinds have been seen.
    if (discounted && delivered_for_a_fee && referenced) break;
    const auto o = expect(t, 200, "GET", list + "/" + row["id"].get<std::string>(), token);
    discounted |= o["discount_total"] != "0.00";
    delivered_for_a_fee |= o["shipping_total"] != "0.00";
    for (const auto& n : o["notes"])
      referenced |= n["body"].get<std::string>().find("M-Pesa ref ") != std::string::npos;
    EXPECT_FALSE(o["items"].empty());
  }
  EXPECT_TRUE(discounted && delivered_for_a_fee && referenced);
}

// Another organization gets 404 on every route of our order, its lists show none of our orders,
// and neither our customers nor our products can be used in its orders.
TEST(Orders, AnotherOrganizationsOrdersStayOutOfSight) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto other = register_other(t);
  const auto ours = expect(t, 200, "GET", list + "?page_size=1", token)["items"][0];
  const auto path = path_of(ours);
  // Every read and write route answers 404, not 403, to a member of another organization.
  for (const auto& [method, route, body] :
       {std::tuple{"GET", "", json()}, std::tuple{"PATCH", "", json{{"delivery_address", "x"}}},
        std::tuple{"POST", "/status", json{{"status", "draft"}}},
        std::tuple{"POST", "/payment-status", json{{"payment_status", "paid"}}},
        std::tuple{"POST", "/fulfillment-status", json{{"fulfillment_status", "ready"}}},
        std::tuple{"POST", "/notes", json{{"body", "x"}}}})
    EXPECT_EQ(call(t, method, path + route, other.access_token, body)->status, 404)
        << method << route;
  // Its total is zero even when filtering by our customer's id.
  EXPECT_EQ(expect(t, 200, "GET", list, other.access_token)["total"], 0);
  EXPECT_EQ(expect(t, 200, "GET", list + "?customer_id=" + ours["customer_id"].get<std::string>(),
                   other.access_token)["total"],
            0);
  const auto theirs = expect(t, 201, "POST", "/api/v1/customers", other.access_token,
                             {{"display_name", "Zawadi"}, {"primary_phone", "0712 000 999"}});
  // Our order cannot be moved to the other organization's customer.
  auto res = call(t, "PATCH", path, token, {{"customer_id", theirs["id"]}});
  EXPECT_EQ(res->status, 422);
  const auto product = expect(t, 200, "GET", "/api/v1/products?page_size=1", token)["items"][0];
  EXPECT_EQ(
      call(t, "GET", "/api/v1/products/" + product["id"].get<std::string>(), other.access_token)
          ->status,
      404);
  // Their order naming our product is refused and blames the line's product id.
  res = call(t, "POST", list, other.access_token,
             {{"customer_id", theirs["id"]},
              {"items", json::array({{{"product_id", product["id"]}, {"quantity", 1}}})}});
  EXPECT_EQ(res->status, 422);
  EXPECT_EQ(detail_of(res).rfind("items[0].product_id:", 0), 0u) << res->body;
}

// The catalogue is read by a member with view rights; its order, filters and single reads are
// checked.
TEST(Products, TheCatalogueListsByNameFiltersAndReads) {
  test_service t;
  const auto token = t.sign_in(viewer).access_token;
  const auto all = expect(t, 200, "GET", "/api/v1/products?page_size=100", token);
  EXPECT_GE(all["total"], 30);
  const auto& items = all["items"];
  // Names must rise ignoring case.
  for (std::size_t i = 1; i < items.size(); ++i)
    EXPECT_LE(text::lower(items[i - 1]["name"].get<std::string>()),
              text::lower(items[i]["name"].get<std::string>()));
  const auto sofa = product_named(t, token, "Amboseli L-Shape Sofa");
  EXPECT_EQ(sofa["unit_price"], "89500.00");
  EXPECT_EQ(sofa["currency"], "KES");
  EXPECT_EQ(sofa["variants"], json::array());
  EXPECT_EQ(expect(t, 200, "GET", "/api/v1/products/" + sofa["id"].get<std::string>(), token),
            sofa);
  // Searching sku text and name text, ignoring case; "50%25" is the encoded text "50%", which
  // matches no product.
  for (const auto& [query, expected] :
       {std::pair{"search=sh-rug", 3}, std::pair{"search=SISAL", 2},
        std::pair{"availability=out_of_stock", 2}, std::pair{"availability=inactive", 2},
        std::pair{"search=rug&availability=active", 2}, std::pair{"search=50%25", 0}}) {
    const auto page = expect(t, 200, "GET", std::string("/api/v1/products?") + query, token);
    EXPECT_EQ(page["total"], expected) << query;
  }
  // Page 2 of 5 starts at the sixth product, index 5 of the full list.
  const auto paged = expect(t, 200, "GET", "/api/v1/products?page=2&page_size=5", token);
  EXPECT_EQ(paged["items"][0], items[5]);
  // An unknown availability is refused with 422 and an unknown product answers 404.
  EXPECT_EQ(call(t, "GET", "/api/v1/products?availability=gone", token)->status, 422);
  EXPECT_EQ(call(t, "GET", "/api/v1/products/no-such-product", token)->status, 404);
}

}  // namespace
}  // namespace corvel::testing
