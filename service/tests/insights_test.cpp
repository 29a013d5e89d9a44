// Dashboard, analytics and search on the real service: a small shop of its own whose every
// figure has a known answer, daily series cut at Nairobi midnight (21:00 UTC), refusals that
// name the parameter, sections and groups that follow the caller's keys, and scoping.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "db/migrations.hpp"
#include "domains/registry.hpp"
#include "seed/demo.hpp"
#include "settings.hpp"
#include "support/calls.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::testing {
namespace {

// The dashboard route takes range; the analytics route takes days, or from and to.
const std::string dashboard = "/api/v1/dashboard/overview";
const std::string analytics = "/api/v1/analytics/overview";
// 3 600 000 ms in an hour and 86 400 000 in a day; every offset below is a multiple of these.
constexpr std::int64_t hour_ms = 60LL * 60 * 1000;
constexpr std::int64_t day_ms = 24 * hour_ms;

// What the insight tests need from open_shop: the new organization with its access token, the
// owner's membership id and the recent customer.
struct shop {
  other_organization org;
  std::string owner_membership;
  std::string customer_id;
};

// Returns the id of one membership of the organization. The query has no ORDER BY, so it names the
// owner only while the owner's is the sole membership, as just after registering.
std::string membership_in(test_service& t, const std::string& org) {
  auto db = t.app().db.acquire();
  auto st = db->prepare("SELECT id FROM memberships WHERE organization_id = ?1");
  st.bind_all(org);
  EXPECT_TRUE(st.step());
  return st.text(0);
}

// Rows written straight into the database at chosen times: the figures read the stored rows,
// whichever route wrote them. `at` is an offset from now in milliseconds (negative: past).
class writer {
 public:
  writer(test_service& t, std::string org) : t_(t), org_(std::move(org)) {}

  // Created, updated and last activity share one instant, and name_key is the lower-cased display
  // name, so the customer counts as new on the day that instant falls in.
  std::string customer(std::int64_t at, bool archived) {
    const auto id = ids::random_id();
    auto db = t_.app().db.acquire();
    db->prepare(R"sql(
          INSERT INTO customers (id, organization_id, display_name, name_key, lifecycle_status,
            is_archived, created_at, updated_at, last_activity_at)
          VALUES (?1, ?2, ?3, lower(?3), 'active', ?4, ?5, ?5, ?5))sql")
        .bind_all(id, org_, "Customer " + id.substr(0, 6), archived, when(at))
        .run();
    return id;
  }
  // Takes an offset from the writer's now; conversation_at takes absolute text for instants at a
  // day's edge. Activity, creation and update share the one instant, and an absent agent leaves
  // the conversation unassigned.
  std::string conversation(const std::string& customer, std::int64_t at, const char* status,
                           const std::optional<std::string>& agent = std::nullopt) {
    return conversation_at(customer, when(at), status, agent);
  }
  std::string conversation_at(const std::string& customer, const std::string& created,
                              const char* status,
                              const std::optional<std::string>& agent = std::nullopt) {
    const auto id = ids::random_id();
    auto db = t_.app().db.acquire();
    db->prepare(R"sql(
          INSERT INTO conversations (id, organization_id, customer_id, status,
            assigned_membership_id, activity_at, created_at, updated_at)
          VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?6))sql")
        .bind_all(id, org_, customer, status, agent, created)
        .run();
    return id;
  }
  // Each message gets a direction and a delivery status at its creation time, the three things the
  // message counts group by.
  void message(const std::string& conversation, const std::string& customer, std::int64_t at,
               const char* direction, const char* status) {
    auto db = t_.app().db.acquire();
    db->prepare(R"sql(
          INSERT INTO messages (id, organization_id, conversation_id, customer_id, direction,
            message_type, body, status, created_at)
          VALUES (?1, ?2, ?3, ?4, ?5, 'text', 'hello', ?6, ?7))sql")
        .bind_all(ids::random_id(), org_, conversation, customer, direction, status, when(at))
        .run();
  }
  // total_minor is in hundredths: 150000 appears in the figures as "1500.00".
  void order(const std::string& customer, std::int64_t at, const char* status, const char* payment,
             std::int64_t total_minor, const std::string& number) {
    order_at(customer, when(at), status, payment, total_minor, number);
  }
  void order_at(const std::string& customer, const std::string& created, const char* status,
                const char* payment, std::int64_t total_minor, const std::string& number) {
    auto db = t_.app().db.acquire();
    db->prepare(R"sql(
          INSERT INTO orders (id, organization_id, order_number, customer_id, status,
            payment_status, fulfillment_status, grand_total_minor, created_at, updated_at)
          VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'unfulfilled', ?7, ?8, ?8))sql")
        .bind_all(ids::random_id(), org_, number, customer, status, payment, total_minor, created)
        .run();
  }
  // tickets_ numbers this writer's tickets 1, 2, 3 and so on, giving TKT-900001 onward; an absent
  // resolved time leaves the ticket unresolved.
  void ticket(const std::string& created, const char* status, const char* priority,
              const std::optional<std::string>& resolved,
              const std::optional<std::string>& agent = std::nullopt,
              const std::string& title = "Late delivery") {
    auto db = t_.app().db.acquire();
    const auto number = ++tickets_;
    db->prepare(R"sql(
          INSERT INTO tickets (id, organization_id, number, ticket_number, title, source, status,
            priority, category, assigned_membership_id, created_at, updated_at, resolved_at)
          VALUES (?1, ?2, ?3, ?4, ?5, 'manual', ?6, ?7, 'general', ?8, ?9, ?9, ?10))sql")
        .bind_all(ids::random_id(), org_, number, "TKT-" + std::to_string(900000 + number), title,
                  status, priority, agent, created, resolved)
        .run();
  }
  // Every task is created a day before now, so only its status, due time and completion time vary.
  void task(const char* status, const std::optional<std::string>& due,
            const std::optional<std::string>& completed) {
    auto db = t_.app().db.acquire();
    db->prepare(R"sql(
          INSERT INTO tasks (id, organization_id, title, status, priority, due_at, created_at,
            updated_at, completed_at)
          VALUES (?1, ?2, 'Call back', ?3, 'normal', ?4, ?5, ?5, ?6))sql")
        .bind_all(ids::random_id(), org_, status, due, when(-day_ms), completed)
        .run();
  }
  // All rows from one writer are placed against the same now_, so their offsets stay exact
  // relative to each other while the clock moves during the test.
  [[nodiscard]] std::string when(std::int64_t at) const { return iso_time_ms(now_ + at); }

 private:
  test_service& t_;
  std::string org_;
  // Initialised from t_, which is declared before it and is therefore already bound; declaring
  // now_ first would read an unbound reference.
  std::int64_t now_ = t_.app().clock.now_ms();
  std::int64_t tickets_ = 0;
};

// Pwani Crafts with one of everything on both sides of the 7- and 30-day edges.
shop open_shop(test_service& t) {
  // Everything is written through writer at known offsets, so each dashboard figure can be traced
  // to these rows.
  shop s;
  s.org = register_other(t);
  s.owner_membership = membership_in(t, s.org.organization_id);
  writer w(t, s.org.organization_id);
  // Customers at 1 hour, 8 days and 40 days ago, the last archived. New customers are 1 over 7
  // days, 2 over 30 and 3 over 90, while total_active stays 2 in every range.
  const auto a = w.customer(-hour_ms, false);
  const auto b = w.customer(-8 * day_ms, false);
  w.customer(-40 * day_ms, true);
  s.customer_id = a;

  // Conversations at the same three ages: open and unassigned, pending on the owner, and resolved.
  // So open and pending stay at 1 in every range, while total_in_range is 1, 2 and 3.
  const auto fresh = w.conversation(a, -hour_ms, "open");
  w.conversation(b, -8 * day_ms, "pending", s.owner_membership);
  w.conversation(b, -40 * day_ms, "resolved");
  // An hour ago: 4 reached the provider (2 sent, 1 delivered, 1 read), 1 failed, 1 still
  // queued, 1 received. So sent − delivered (2) is not the failed count (1). A minute ago one
  // more received: in the partial hour at the period's end, read from the index rather than
  // the hourly counts, unless the hour has just turned.
  for (const char* status : {"sent", "sent", "delivered", "read", "failed", "queued"})
    w.message(fresh, a, -hour_ms, "outbound", status);
  w.message(fresh, a, -hour_ms, "inbound", "received");
  w.message(fresh, a, -60'000, "inbound", "received");
  // The outbound message 8 days ago was read, so over 30 days sent is 5, delivered 3 and read 2. A
  // read message also counts as delivered and a delivered one as sent, while failed and queued
  // count in neither.
  w.message(fresh, b, -8 * day_ms, "outbound", "read");

  // Within 7 days there are three orders: 1500.00 confirmed and paid, 9000.00 cancelled and 250.50
  // draft. Gross value leaves out the cancelled order: 1500.00 + 250.50 = 1750.50. Revenue counts
  // only the paid order, 1500.00. Over 30 days the completed 1000.00 order lifts these to 2750.50
  // and 2500.00.
  w.order(a, -hour_ms, "confirmed", "paid", 150000, "ORD-2026-000771");
  w.order(a, -2 * hour_ms, "cancelled", "unpaid", 900000, "ORD-2026-000772");
  w.order(a, -3 * hour_ms, "draft", "unpaid", 25050, "ORD-2026-000773");
  w.order(b, -8 * day_ms, "completed", "paid", 100000, "ORD-2026-000774");

  // The urgent ticket is open and on the owner. The second was created 8 days ago but resolved 2
  // hours ago, so it is resolved within 7 days. The third was resolved 9 days ago, so it counts
  // only from 30 days.
  w.ticket(w.when(-hour_ms), "open", "urgent", std::nullopt, s.owner_membership,
           "Broken chair leg");
  w.ticket(w.when(-8 * day_ms), "resolved", "normal", w.when(-2 * hour_ms));
  w.ticket(w.when(-20 * day_ms), "closed", "low", w.when(-9 * day_ms));

  // One open task already past due, one in progress due tomorrow and one completed an hour ago:
  // open 2, overdue 1, completed 1.
  w.task("open", w.when(-hour_ms), std::nullopt);
  w.task("in_progress", w.when(day_ms), std::nullopt);
  w.task("completed", std::nullopt, w.when(-hour_ms));
  return s;
}

// nlohmann::json keeps object keys sorted, so this list comes out in alphabetical order whatever
// order the body used.
std::vector<std::string> keys_of(const json& object) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : object.items()) keys.push_back(k);
  return keys;
}

// Keys in the order the body lists them (the dashboard picks cards in that order).
std::vector<std::string> ordered_keys(const std::string& body, const std::string& member) {
  // ordered_json keeps keys in the order parsed, unlike json, which is why the card order is read
  // from the raw body.
  const auto parsed = nlohmann::ordered_json::parse(body);
  std::vector<std::string> keys;
  for (const auto& [k, v] : parsed.at(member).items()) keys.push_back(k);
  return keys;
}

// Every card is checked against the shop's rows for each range. Then come the unranged call, the
// action centre and onboarding, and finally how status changes made after storage reach the
// counts.
TEST(Insights, DashboardFiguresMatchTheShopForEachRange) {
  test_service t;
  const auto s = open_shop(t);
  const auto& token = s.org.access_token;

  struct row {
    const char* range;
    json conversations, customers, orders, tickets, tasks, messages;
  };
  const std::vector<row> rows{
      {"7d",
       {{"total_in_range", 1}, {"open", 1}, {"pending", 1}, {"unassigned_open", 1}},
       {{"total_active", 2}, {"new_in_range", 1}, {"archived", 1}},
       {{"total_in_range", 3},
        {"gross_order_value", "1750.50"},
        {"revenue", "1500.00"},
        {"paid_in_range", 1},
        {"cancelled_in_range", 1}},
       {{"open", 1}, {"resolved_in_range", 1}, {"urgent_open", 1}},
       {{"open", 2}, {"overdue", 1}, {"completed_in_range", 1}},
       {{"sent", 4}, {"delivered", 2}, {"read", 1}, {"failed", 1}, {"received", 2}}},
      {"30d",
       {{"total_in_range", 2}, {"open", 1}, {"pending", 1}, {"unassigned_open", 1}},
       {{"total_active", 2}, {"new_in_range", 2}, {"archived", 1}},
       {{"total_in_range", 4},
        {"gross_order_value", "2750.50"},
        {"revenue", "2500.00"},
        {"paid_in_range", 2},
        {"cancelled_in_range", 1}},
       {{"open", 1}, {"resolved_in_range", 2}, {"urgent_open", 1}},
       {{"open", 2}, {"overdue", 1}, {"completed_in_range", 1}},
       {{"sent", 5}, {"delivered", 3}, {"read", 2}, {"failed", 1}, {"received", 2}}},
      {"90d",
       {{"total_in_range", 3}, {"open", 1}, {"pending", 1}, {"unassigned_open", 1}},
       {{"total_active", 2}, {"new_in_range", 3}, {"archived", 1}},
       {{"total_in_range", 4},
        {"gross_order_value", "2750.50"},
        {"revenue", "2500.00"},
        {"paid_in_range", 2},
        {"cancelled_in_range", 1}},
       {{"open", 1}, {"resolved_in_range", 2}, {"urgent_open", 1}},
       {{"open", 2}, {"overdue", 1}, {"completed_in_range", 1}},
       {{"sent", 5}, {"delivered", 3}, {"read", 2}, {"failed", 1}, {"received", 2}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.range);
    const auto res = call(t, "GET", dashboard + "?range=" + r.range, token);
    ASSERT_EQ(res->status, 200) << res->body;
    const auto body = json::parse(res->body);
    const auto& summary = body["summary"];
    EXPECT_EQ(summary["conversations"], r.conversations);
    EXPECT_EQ(summary["customers"], r.customers);
    EXPECT_EQ(summary["orders"], r.orders);
    EXPECT_EQ(summary["tickets"], r.tickets);
    EXPECT_EQ(summary["tasks"], r.tasks);
    EXPECT_EQ(summary["messages"], r.messages);
    // One member, and a workload of 2: the pending conversation and the urgent ticket, both on the
    // owner, since no task has an agent.
    EXPECT_EQ(summary["team"], json({{"active_team_members", 1}, {"assigned_workload", 2}}));
    EXPECT_EQ(body["range"], r.range);
    EXPECT_EQ(body["demo"], false);
    EXPECT_EQ(body["timezone"], "Africa/Nairobi");
    EXPECT_EQ(body["partial_failures"], json::array({"broadcasts"}));
    EXPECT_EQ(ordered_keys(res->body, "summary"),
              (std::vector<std::string>{"conversations", "customers", "orders", "tickets", "tasks",
                                        "team", "messages"}));
  }

  // Without range, the dashboard uses 30d.
  const auto body = expect(t, 200, "GET", dashboard, token);
  EXPECT_EQ(body["range"], "30d");
  std::vector<std::string> alerts;
  for (const auto& a : body["action_centre"]) alerts.push_back(a["type"].get<std::string>());
  // Alerts come in this fixed order; with one urgent ticket, the title uses the singular.
  EXPECT_EQ(alerts,
            (std::vector<std::string>{"urgent_tickets", "failed_messages", "overdue_tasks",
                                      "whatsapp_not_connected", "unassigned_conversations"}));
  EXPECT_EQ(body["action_centre"][0]["title"], "1 urgent ticket open");
  std::map<std::string, std::string> setup;
  for (const auto& i : body["onboarding"]["items"])
    setup[i["key"].get<std::string>()] = i["status"].get<std::string>();
  EXPECT_EQ(setup["first_customer"], "complete");
  EXPECT_EQ(setup["first_order"], "complete");
  EXPECT_EQ(setup["whatsapp_connection"], "pending");
  EXPECT_EQ(body["integration_health"]["whatsapp"], json::object());
  ASSERT_TRUE(body.contains("recent_activity"));
  for (const auto& e : body["recent_activity"]) EXPECT_FALSE(e["id"].get<std::string>().empty());

  // Statuses move on after the message is stored; the kept hourly counts follow.
  {
    // The queued message fails and the earliest sent one becomes delivered. Over 7 days sent stays
    // 4, since a delivered message was also sent, while delivered rises to 3 and failed to 2.
    auto db = t.app().db.acquire();
    db->prepare(
          "UPDATE messages SET status = 'failed' WHERE organization_id = ?1 AND status = 'queued'")
        .bind_all(s.org.organization_id)
        .run();
    db->prepare(
          "UPDATE messages SET status = 'delivered' WHERE seq = (SELECT MIN(seq) FROM messages"
          " WHERE organization_id = ?1 AND status = 'sent')")
        .bind_all(s.org.organization_id)
        .run();
  }
  const auto moved = expect(t, 200, "GET", dashboard + "?range=7d", token);
  EXPECT_EQ(moved["summary"]["messages"],
            json({{"sent", 4}, {"delivered", 3}, {"read", 1}, {"failed", 2}, {"received", 2}}));

  // The demo organization says so, and its figures are its own.
  const auto owner_token = t.sign_in(owner).access_token;
  // More than this shop's 2 active customers shows the figures come from the demo's own rows.
  const auto demo = expect(t, 200, "GET", dashboard, owner_token);
  EXPECT_EQ(demo["demo"], true);
  EXPECT_GT(demo["summary"]["customers"]["total_active"].get<std::int64_t>(), 2);
}

// Each card, the recent activity list and the action centre appear only for callers holding the
// key behind them; dashboard.view alone opens the route but shows nothing.
TEST(Insights, SectionsFollowTheCallersKeys) {
  test_service t;
  const auto bare = member_with(t, {"dashboard.view"}, "bare@savannahome.co.ke");
  const auto plain = expect(t, 200, "GET", dashboard, bare.access_token);
  EXPECT_EQ(plain["summary"], json::object());
  EXPECT_FALSE(plain.contains("recent_activity"));
  EXPECT_EQ(plain["action_centre"], json::array());

  const auto some =
      member_with(t, {"dashboard.view", "orders.view", "audit.view"}, "orders@savannahome.co.ke");
  const auto body = expect(t, 200, "GET", dashboard, some.access_token);
  // keys_of returns sorted keys, so this checks that orders is the only card.
  EXPECT_EQ(keys_of(body["summary"]), std::vector<std::string>{"orders"});
  EXPECT_TRUE(body.contains("recent_activity"));

  const auto none = member_with(t, {"orders.view"}, "none@savannahome.co.ke");
  // Without dashboard.view both overview routes are forbidden, and search without a token gets
  // 401.
  EXPECT_EQ(call(t, "GET", dashboard, none.access_token)->status, 403);
  EXPECT_EQ(call(t, "GET", analytics, none.access_token)->status, 403);
  EXPECT_EQ(call(t, "GET", "/api/v1/search?q=sofa", "")->status, 401);

  // Search groups follow the keys too.
  const auto found = expect(t, 200, "GET", "/api/v1/search?q=ORD", none.access_token);
  // Only the orders group appears for this caller, beside query.
  EXPECT_EQ(keys_of(found), (std::vector<std::string>{"orders", "query"}));
}

// Seven instants straddle the edges of a window from noon on 1 March to midnight starting 3 March,
// Nairobi time. Each instant gets a conversation, a ticket and two orders, so every series counts
// the same rows.
TEST(Insights, DailySeriesCutAtNairobiMidnight) {
  test_service t;
  const auto org = register_other(t);
  writer w(t, org.organization_id);
  // Created 400 days ago, so this customer falls in no period compared here.
  const auto c = w.customer(-400 * day_ms, false);
  // Nairobi is UTC+3: 1 March runs from 28 Feb 21:00Z to 1 March 21:00Z.
  int n = 0;
  // In local time, in order: 01:00 on 28 February and 11:59:59.999 on 1 March, both in the 36
  // hours before the period. Then noon exactly, the first instant in it, and the last millisecond
  // of 1 March. Then midnight starting 2 March and the last millisecond of 2 March. Last comes
  // midnight starting 3 March, which is the end and is excluded.
  for (const char* at :
       {"2026-02-27T22:00:00.000Z", "2026-03-01T08:59:59.999Z", "2026-03-01T09:00:00.000Z",
        "2026-03-01T20:59:59.999Z", "2026-03-01T21:00:00.000Z", "2026-03-02T20:59:59.999Z",
        "2026-03-02T21:00:00.000Z"}) {
    w.conversation_at(c, at, "open");
    w.ticket(at, "open", "high", std::nullopt);
    // Paid orders of 10.00, 20.00, … and an unpaid one beside each, which is no revenue.
    ++n;
    // The nth instant has a paid order of n × 10.00, so in-period instants 3 to 6 carry 30.00 to
    // 60.00; the unpaid 999.00 beside each never counts.
    w.order_at(c, at, "confirmed", "paid", n * 1000, "ORD-2026-00010" + std::to_string(n));
    w.order_at(c, at, "confirmed", "unpaid", 99900, "ORD-2026-00020" + std::to_string(n));
  }
  // Noon 1 March to midnight starting 3 March, Nairobi time.
  const auto body = expect(t, 200, "GET",
                           analytics + "?from=" + encoded("2026-03-01T12:00:00+03:00") +
                               "&to=" + encoded("2026-03-03T00:00:00+03:00"),
                           org.access_token);
  // Two per local day: noon and the last millisecond on 1 March, midnight and the last millisecond
  // on 2 March.
  const json series =
      json::array({{{"date", "2026-03-01"}, {"value", 2}}, {{"date", "2026-03-02"}, {"value", 2}}});
  EXPECT_EQ(body["conversation_series"], series);
  EXPECT_EQ(body["ticket_series"], series);
  EXPECT_EQ(body["broadcast_series"], json::array({{{"date", "2026-03-01"}, {"value", 0}},
                                                   {{"date", "2026-03-02"}, {"value", 0}}}));
  // Revenue per day, as decimal text: 30.00 + 40.00 on 1 March, 50.00 + 60.00 on 2 March.
  EXPECT_EQ(body["revenue_series"], json::array({{{"date", "2026-03-01"}, {"value", "70.00"}},
                                                 {{"date", "2026-03-02"}, {"value", "110.00"}}}));
  // Bounds come back in UTC: noon at +03:00 is 09:00Z, and midnight starting 3 March is 21:00Z on
  // 2 March.
  EXPECT_EQ(body["from"], "2026-03-01T09:00:00.000Z");
  EXPECT_EQ(body["to"], "2026-03-02T21:00:00.000Z");

  // 4 in the period against 2 in the 36 hours before it (27 Feb 21:00Z – 1 Mar 09:00Z).
  const auto& first = body["metrics"][0];
  EXPECT_EQ(first["key"], "conversations");
  EXPECT_EQ(first["value"], 4);
  // The change is (4 − 2) / 2 = 100%, and a rise reads as up.
  EXPECT_EQ(first["change"], 100.0);
  EXPECT_EQ(first["change_label"], "+100.0% vs previous period");
  EXPECT_EQ(first["trend"], "up");
  // Every status and priority is listed, zeros included; all four in-period tickets are open and
  // high.
  EXPECT_EQ(body["ticket_status_distribution"], json({{"open", 4},
                                                      {"in_progress", 0},
                                                      {"waiting_on_customer", 0},
                                                      {"resolved", 0},
                                                      {"closed", 0},
                                                      {"reopened", 0}}));
  EXPECT_EQ(body["ticket_priority_distribution"],
            json({{"low", 0}, {"normal", 0}, {"high", 4}, {"urgent", 0}}));
  EXPECT_EQ(body["broadcast_performance"]["total_failed"], 0);
  EXPECT_EQ(body["partial_failures"], json::array({"broadcasts"}));

  // By days: one point per local day touched, the last one holding now.
  const auto week = expect(t, 200, "GET", analytics + "?days=7", org.access_token);
  const auto points = week["conversation_series"].size();
  EXPECT_TRUE(points == 8 || points == 7) << points;
}

TEST(Insights, AnalyticsFiguresAndAgents) {
  test_service t;
  const auto s = open_shop(t);
  const auto body = expect(t, 200, "GET", analytics + "?days=7", s.org.access_token);
  // Metrics are gathered by key, so their order in the list does not matter.
  std::map<std::string, json> kpis;
  for (const auto& m : body["metrics"]) kpis[m["key"].get<std::string>()] = m;
  EXPECT_EQ(kpis["messages_sent"]["value"], 4);
  EXPECT_EQ(kpis["revenue"]["value"], "1500.00");
  EXPECT_EQ(kpis["revenue"]["change"], 50.0);  // 1500.00 against 1000.00 the week before
  EXPECT_EQ(kpis["orders"]["value"], 3);
  EXPECT_EQ(kpis["tickets_resolved"]["value"], 1);
  EXPECT_EQ(kpis["delivery_rate"]["value"], "40.0%");  // 2 delivered of 4 sent + 1 failed
  EXPECT_TRUE(kpis["delivery_rate"]["change"].is_null());
  EXPECT_TRUE(kpis["new_customers"]["trend"] == "flat");  // 1 against 1
  // Only the owner appears among agents, holding the urgent ticket, still unresolved, and the
  // pending conversation.
  ASSERT_EQ(body["agent_metrics"].size(), 1U);
  EXPECT_EQ(body["agent_metrics"][0]["membership_id"], s.owner_membership);
  EXPECT_EQ(body["agent_metrics"][0]["tickets_assigned"], 1);
  EXPECT_EQ(body["agent_metrics"][0]["tickets_resolved"], 0);
  EXPECT_EQ(body["agent_metrics"][0]["conversations_handled"], 1);
}

// Each bad parameter gets 422 and is named first in the detail. For analytics that means days of
// 0, 366 or a word, and from or to alone, naming the one missing. It also means days given with
// from and to, from after to, a span of fourteen months, and from without a zone. Search needs q
// and refuses a single letter once trimmed or 101 characters, and limit 0 or 21 is refused.
TEST(Insights, RefusalsNameTheParameter) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const std::vector<std::pair<std::string, std::string>> cases{
      {dashboard + "?range=1y", "range:"},
      {analytics + "?days=0", "days:"},
      {analytics + "?days=366", "days:"},
      {analytics + "?days=week", "days:"},
      {analytics + "?from=2026-03-01T00:00:00Z", "to:"},
      {analytics + "?to=2026-03-01T00:00:00Z", "from:"},
      {analytics + "?days=7&from=2026-03-01T00:00:00Z&to=2026-03-02T00:00:00Z", "days:"},
      {analytics + "?from=2026-03-02T00:00:00Z&to=2026-03-01T00:00:00Z", "from:"},
      {analytics + "?from=2025-01-01T00:00:00Z&to=2026-03-01T00:00:00Z", "from:"},
      {analytics + "?from=2026-03-01T00:00:00&to=2026-03-02T00:00:00Z", "from:"},
      {"/api/v1/search", "q:"},
      {"/api/v1/search?q=%20a%20", "q:"},
      {"/api/v1/search?q=" + std::string(101, 'a'), "q:"},
      {"/api/v1/search?q=sofa&limit=0", "limit:"},
      {"/api/v1/search?q=sofa&limit=21", "limit:"},
  };
  for (const auto& [path, field] : cases) {
    SCOPED_TRACE(path);
    const auto res = call(t, "GET", path, token);
    EXPECT_EQ(res->status, 422) << res->body;
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0U) << detail_of(res);
  }
}

// Searches run within the caller's organization across customers, orders, tickets and products.
TEST(Insights, SearchFindsEachKindWithinTheOrganization) {
  test_service t;
  const auto s = open_shop(t);
  const auto& token = s.org.access_token;
  const auto made = expect(t, 201, "POST", "/api/v1/customers", token,
                           {{"display_name", "Amina Otieno"}, {"primary_phone", "0712 345 678"}});

  // The phone was given with spaces, yet six digits typed together find it; each hit carries an
  // app route to its record.
  const auto by_phone = expect(t, 200, "GET", "/api/v1/search?q=345678", token);
  ASSERT_EQ(by_phone["customers"]["total"], 1);
  EXPECT_EQ(by_phone["customers"]["items"][0]["id"], made["id"]);
  EXPECT_EQ(by_phone["customers"]["items"][0]["route"],
            "/app/customers/" + made["id"].get<std::string>());

  // 00077 is part of all four order numbers, so total counts 4 while limit=2 caps the items
  // returned.
  const auto by_number = expect(t, 200, "GET", "/api/v1/search?q=00077&limit=2", token);
  EXPECT_EQ(by_number["orders"]["total"], 4);
  EXPECT_EQ(by_number["orders"]["items"].size(), 2U);

  const auto by_title = expect(t, 200, "GET", "/api/v1/search?q=chair%20leg", token);
  ASSERT_EQ(by_title["tickets"]["total"], 1);
  EXPECT_EQ(by_title["tickets"]["items"][0]["title"], "Broken chair leg");

  // The demo's products and customers are not Pwani's.
  const auto theirs = expect(t, 200, "GET", "/api/v1/search?q=Amboseli", token);
  EXPECT_EQ(theirs["products"]["total"], 0);
  const auto demo =
      expect(t, 200, "GET", "/api/v1/search?q=Amboseli", t.sign_in(owner).access_token);
  // From the demo organization the same search finds its product, but no customer there matches.
  ASSERT_GE(demo["products"]["total"].get<int>(), 1);
  EXPECT_EQ(demo["products"]["items"][0]["name"], "Amboseli L-Shape Sofa");
  EXPECT_EQ(demo["customers"]["total"], 0);
}

// The counts the database keeps for the dashboard (customers not archived, open conversations,
// tickets and tasks, those with an agent; messages and new rows per day) against a fresh count,
// after filling them in for an existing database and after every kind of change to the rows they
// count.
std::map<std::string, std::int64_t> figures_of(db::connection& db, bool kept) {
  // Builds a map from key to count, either by counting rows now (kept false) or by reading the
  // stored counts (kept true). Both sides build keys of the same shape: figure or kind,
  // organization id and UTC date. So the two maps compare equal only when every figure matches.
  // Totals here span all organizations, matching figure_counts summed per figure, and each
  // open-status list must match what the stored counts treat as open.
  const char* fresh = R"sql(
      SELECT 'customers.active', COUNT(*) FILTER (WHERE NOT is_archived) FROM customers
      UNION ALL SELECT 'customers.archived', COUNT(*) FILTER (WHERE is_archived) FROM customers
      UNION ALL SELECT 'conversations.open', COUNT(*) FILTER (WHERE status = 'open')
        FROM conversations
      UNION ALL SELECT 'conversations.pending', COUNT(*) FILTER (WHERE status = 'pending')
        FROM conversations
      UNION ALL SELECT 'conversations.unassigned_open', COUNT(*) FILTER (
        WHERE status = 'open' AND assigned_membership_id IS NULL) FROM conversations
      UNION ALL SELECT 'conversations.assigned_active', COUNT(*) FILTER (
        WHERE status IN ('open', 'pending') AND assigned_membership_id IS NOT NULL)
        FROM conversations
      UNION ALL SELECT 'tickets.open', COUNT(*) FILTER (
        WHERE status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened')) FROM tickets
      UNION ALL SELECT 'tickets.urgent_open', COUNT(*) FILTER (WHERE priority = 'urgent'
        AND status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened')) FROM tickets
      UNION ALL SELECT 'tickets.assigned_open', COUNT(*) FILTER (WHERE assigned_membership_id
        IS NOT NULL AND status IN ('open', 'in_progress', 'waiting_on_customer', 'reopened'))
        FROM tickets
      UNION ALL SELECT 'tasks.open', COUNT(*) FILTER (
        WHERE status IN ('open', 'in_progress', 'blocked')) FROM tasks
      UNION ALL SELECT 'tasks.assigned_open', COUNT(*) FILTER (WHERE assigned_membership_id
        IS NOT NULL AND status IN ('open', 'in_progress', 'blocked')) FROM tasks)sql";
  // The day is the first 10 characters of created_at, the UTC date, since stored times share one
  // text form.
  const char* fresh_days = R"sql(
      SELECT 'messages ' || organization_id || substr(created_at, 1, 10) || direction || status,
        COUNT(*) FROM messages GROUP BY 1
      UNION ALL SELECT 'customers ' || organization_id || substr(created_at, 1, 10), COUNT(*)
        FROM customers GROUP BY 1
      UNION ALL SELECT 'conversations ' || organization_id || substr(created_at, 1, 10), COUNT(*)
        FROM conversations GROUP BY 1
      UNION ALL SELECT 'tickets ' || organization_id || substr(created_at, 1, 10), COUNT(*)
        FROM tickets GROUP BY 1)sql";
  // Day rows with n = 0 are left out, since a fresh count has no group for a day with no rows.
  const char* kept_days = R"sql(
      SELECT 'messages ' || organization_id || day || direction || status, n FROM message_days
      WHERE n <> 0
      UNION ALL SELECT kind || ' ' || organization_id || day, n FROM created_days WHERE n <> 0)sql";
  std::map<std::string, std::int64_t> out;
  // Two queries per side: the totals, then the per-day counts.
  for (const char* sql : {kept ? "SELECT figure, SUM(n) FROM figure_counts GROUP BY figure" : fresh,
                          kept ? kept_days : fresh_days}) {
    auto st = db.prepare(sql);
    while (st.step()) out[st.text(0)] = st.integer(1);
  }
  return out;
}

// Builds a database at the schema before version 21, seeds the demo there and then runs the
// remaining migrations. The stored counts must therefore be filled in from rows already present.
// Every change below is then checked against a fresh count.
TEST(Insights, KeptFiguresMatchAFreshCountThroughEveryChange) {
  // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array rather than a
  // literal.
  char pattern[] = "/tmp/corvel-figures-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  {
    auto db = db::connection::open(folder + "/crm.db");
    // A database from before the counts existed, holding the demo shop.
    std::vector<db::migration> before;
    for (const auto& step : domains::schema_steps())
      if (step.version < 21) before.push_back(step);
    db::migrate(db, before);
    settings config;
    // The cheapest hash cost keeps hashing the demo's passwords quick.
    config.password_cost = auth::hash_cost::minimum;
    ASSERT_TRUE(seed::seed_demo(db, config, 1'765'000'000));
    db::migrate(db);
    const auto start = figures_of(db, false);
    // Nonzero starting figures keep the comparison from passing on empty tables.
    ASSERT_GT(start.at("customers.active"), 0);
    ASSERT_GT(start.at("tickets.urgent_open"), 0);
    EXPECT_EQ(figures_of(db, true), start);

    // Each statement moves rows across a counted boundary: archiving and unarchiving, and an edit
    // to a column no figure uses. Others change status or assignment, delete messages, mark
    // outbound messages failed or move created_at to another day. The rest change ticket priority,
    // resolve and reopen tickets, and complete tasks.
    const std::vector<std::string> changes{
        "UPDATE customers SET is_archived = 1 WHERE rowid IN (SELECT rowid FROM customers LIMIT 3)",
        "UPDATE customers SET is_archived = 0 WHERE rowid IN (SELECT rowid FROM customers LIMIT 1)",
        "UPDATE customers SET display_name = display_name || ' '",  // counts nothing
        "UPDATE conversations SET status = 'pending' WHERE status = 'open'"
        " AND rowid IN (SELECT rowid FROM conversations LIMIT 4)",
        "UPDATE conversations SET assigned_membership_id = NULL"
        " WHERE rowid IN (SELECT rowid FROM conversations WHERE status IN ('open', 'pending')"
        " LIMIT 3)",
        "UPDATE conversations SET status = 'resolved' WHERE status = 'open'"
        " AND rowid IN (SELECT rowid FROM conversations LIMIT 2)",
        "DELETE FROM messages WHERE conversation_id IN (SELECT id FROM conversations LIMIT 1)",
        "UPDATE messages SET status = 'failed' WHERE direction = 'outbound'"
        " AND rowid IN (SELECT rowid FROM messages LIMIT 10)",
        "UPDATE messages SET created_at = '2025-01-01T10:00:00.000Z'"
        " WHERE rowid IN (SELECT rowid FROM messages LIMIT 5)",
        "UPDATE customers SET created_at = '2025-01-02T10:00:00.000Z'"
        " WHERE rowid IN (SELECT rowid FROM customers LIMIT 5)",
        "UPDATE tickets SET priority = 'urgent' WHERE status = 'open'",
        "UPDATE tickets SET status = 'resolved', resolved_at = updated_at"
        " WHERE priority = 'urgent' AND rowid IN (SELECT rowid FROM tickets LIMIT 5)",
        "UPDATE tickets SET status = 'reopened' WHERE status = 'closed'",
        "UPDATE tasks SET status = 'completed', completed_at = updated_at"
        " WHERE rowid IN (SELECT rowid FROM tasks WHERE status = 'open' LIMIT 2)",
        "UPDATE tasks SET assigned_membership_id = NULL"
        " WHERE rowid IN (SELECT rowid FROM tasks LIMIT 3)",
    };
    for (const auto& change : changes) {
      db.exec(change);
      EXPECT_EQ(figures_of(db, true), figures_of(db, false)) << change;
    }
    // Rows that go away take their part of the counts with them.
    db.exec("PRAGMA foreign_keys = OFF");
    for (const char* table : {"messages", "tasks", "tickets", "conversations", "customers"}) {
      // Deletes the rows with even rowids, about half of each table.
      db.exec(std::string("DELETE FROM ") + table + " WHERE rowid % 2 = 0");
      EXPECT_EQ(figures_of(db, true), figures_of(db, false)) << table;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace corvel::testing
