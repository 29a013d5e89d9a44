/*
 * Serves three GET endpoints: the dashboard overview, the analytics overview and a search across
 * domains. Each handler takes one database connection, works out a period, reads figures through
 * the insights repository or the domains' list functions, and writes a 200 answer as ordered JSON
 * through send. A section is included or filled only when the caller holds its permission.
 * Analytics compares each period with the equal span just before it and adds one point per local
 * day of the organization's time zone.
 */
#include "domains/insights/routes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app.hpp"
#include "domains/customers/repository.hpp"
#include "domains/insights/repository.hpp"
#include "domains/orders/repository.hpp"
#include "domains/products/repository.hpp"
#include "domains/tickets/repository.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"
#include "util/money.hpp"
#include "util/text.hpp"
#include "util/time_zone.hpp"

namespace corvel::insights {

// Key order carries meaning here: the dashboard picks its cards in the order of the sections
// and their metrics, so these answers keep the order they are built in.
using ordered = nlohmann::ordered_json;

namespace {

constexpr std::int64_t day_ms = 86'400'000;
// Upper bound for an explicit from/to span; the days parameter on its own stops at 365.
constexpr std::int64_t max_period_days = 366;

// Sections of domains this service does not hold yet: left out of the dashboard, zero in
// analytics, and named so the screens can say the data is partial.
const std::vector<std::string> not_built{"broadcasts"};

// The arguments give compact output, leave non-ASCII characters unescaped, and replace invalid
// UTF-8 in stored text instead of letting serialization throw.
void send(http::context& ctx, const ordered& value) {
  ctx.res.status = 200;
  ctx.res.set_content(value.dump(-1, ' ', false, ordered::error_handler_t::replace),
                      "application/json");
}

// Absent text becomes JSON null rather than an empty string.
ordered maybe(const std::optional<std::string>& value) {
  return value ? ordered(*value) : ordered(nullptr);
}

bool is_demo(const auth::caller& c) { return c.organization_slug == seed::demo_slug; }

// Only exactly 1 takes the singular: 1 gives "1 urgent ticket open", while 0 and 3 give "0 urgent
// tickets open" and "3 urgent tickets open".
std::string counted(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// ---- dashboard ----

void dashboard_overview(http::context& ctx) {
  // A missing range gives 30d. The period is the rolling window ending now: 7d gives from = now −
  // 604,800,000 ms.
  const auto range = http::query_choice(ctx.req, "range", {"7d", "30d", "90d"}).value_or("30d");
  const std::int64_t days = range == "7d" ? 7 : range == "90d" ? 90 : 30;
  const auto now = ctx.app.clock.now_ms();
  const period p{iso_time_ms(now - days * day_ms), iso_time_ms(now)};
  const auto& caller = ctx.caller();
  const auto& org = caller.organization_id;
  auto db = ctx.app.db.acquire();

  // Each permission flag is read once and guards both its summary section and the alert that uses
  // its figures.
  const bool inbox = caller.can("inbox.view");
  const bool tickets_seen = caller.can("tickets.view");
  const bool tasks_seen = caller.can("tasks.read");

  ordered summary = ordered::object();
  // Declared outside the permission blocks so the alerts can read them. Without the permission
  // they keep their zero defaults, and the same flags stop those zeros from being used.
  conversation_figures conversations;
  message_figures messages;
  ticket_figures tickets;
  task_figures tasks;
  if (inbox) {
    conversations = conversations_in(*db, org, p);
    summary["conversations"] = {{"total_in_range", conversations.created},
                                {"open", conversations.open},
                                {"pending", conversations.pending},
                                {"unassigned_open", conversations.unassigned_open}};
  }
  if (caller.can("customers.view")) {
    const auto c = customers_in(*db, org, p);
    summary["customers"] = {
        {"total_active", c.total_active}, {"new_in_range", c.created}, {"archived", c.archived}};
  }
  if (caller.can("orders.view")) {
    const auto o = orders_in(*db, org, p);
    summary["orders"] = {{"total_in_range", o.created},
                         {"gross_order_value", money::format(o.gross_minor)},
                         {"revenue", money::format(o.revenue_minor)},
                         {"paid_in_range", o.paid},
                         {"cancelled_in_range", o.cancelled}};
  }
  if (tickets_seen) {
    tickets = tickets_in(*db, org, p);
    summary["tickets"] = {{"open", tickets.open},
                          {"resolved_in_range", tickets.resolved},
                          {"urgent_open", tickets.urgent_open}};
  }
  if (tasks_seen) {
    tasks = tasks_in(*db, org, p);
    summary["tasks"] = {
        {"open", tasks.open}, {"overdue", tasks.overdue}, {"completed_in_range", tasks.completed}};
  }
  if (caller.can("dashboard.view_team_metrics")) {
    const auto t = team_of(*db, org);
    summary["team"] = {{"active_team_members", t.active_members},
                       {"assigned_workload", t.assigned_workload}};
  }
  // Read after the team section so the messages key comes last in summary.
  if (inbox) {
    messages = messages_in(*db, org, p);
    summary["messages"] = {{"sent", messages.sent},
                           {"delivered", messages.delivered},
                           {"read", messages.read},
                           {"failed", messages.failed},
                           {"received", messages.received}};
  }

  // Empty when the organization has no connection. health.whatsapp then stays an empty object.
  const auto whatsapp = whatsapp_status(*db, org);
  ordered health = {{"whatsapp", ordered::object()},
                    {"ai_copilot", {{"status", copilot_status(*db, org)}}}};
  if (whatsapp) health["whatsapp"]["status"] = *whatsapp;

  ordered alerts = ordered::array();
  // Alerts enter action_centre in call order: critical first, then warnings, then info.
  const auto alert = [&](const char* type, const char* severity, std::string title,
                         const char* description, const char* route) {
    alerts.push_back({{"type", type},
                      {"severity", severity},
                      {"title", std::move(title)},
                      {"description", description},
                      {"recommended_route", route}});
  };
  if (tickets_seen && tickets.urgent_open > 0)
    alert("urgent_tickets", "critical",
          counted(tickets.urgent_open, "urgent ticket open", "urgent tickets open"),
          "Urgent tickets are waiting for an answer.", "/app/tickets");
  if (inbox && messages.failed > 0)
    alert("failed_messages", "warning",
          counted(messages.failed, "message failed", "messages failed"),
          "Some messages to customers could not be delivered in this period.", "/app/inbox");
  if (tasks_seen && tasks.overdue > 0)
    alert("overdue_tasks", "warning", counted(tasks.overdue, "task overdue", "tasks overdue"),
          "Open tasks have passed their due time.", "/app/tasks");
  // A missing connection raises this alert too, because an empty optional never equals "active".
  if (caller.can("settings.view") && whatsapp != "active")
    alert("whatsapp_not_connected", "warning", "WhatsApp is not connected",
          "Connect a WhatsApp number to send and receive messages.", "/app/settings/integrations");
  if (inbox && conversations.unassigned_open > 0)
    alert("unassigned_conversations", "info",
          counted(conversations.unassigned_open, "conversation unassigned",
                  "conversations unassigned"),
          "Open conversations have no agent yet.", "/app/inbox");

  const auto setup = setup_of(*db, org);
  ordered items = ordered::array();
  // All five onboarding items always appear, in fixed order; each is complete or pending according
  // to setup_of.
  const auto item = [&](const char* key, bool complete, const char* title, const char* description,
                        const char* route) {
    items.push_back({{"key", key},
                     {"status", complete ? "complete" : "pending"},
                     {"title", title},
                     {"description", description},
                     {"destination_route", route}});
  };
  item("organization_profile", setup.has_support_email, "Complete your organization profile",
       "Add a support e-mail so customers and the team know where to write.", "/app/settings");
  item("whatsapp_connection", setup.whatsapp_active, "Connect WhatsApp",
       "Link your WhatsApp Business number to reach customers.", "/app/settings/integrations");
  item("team_invited", setup.team_invited, "Invite your team",
       "Bring in the people who answer customers and handle orders.", "/app/team");
  item("first_customer", setup.has_customer, "Add your first customer",
       "Customers appear when they message you or when you add them.", "/app/customers");
  item("first_order", setup.has_order, "Record your first order",
       "Track what customers buy, from draft to delivery.", "/app/orders");

  // generated_at reuses the period's end, the same instant the range was built from.
  ordered answer = {{"range", range},
                    {"from", p.from},
                    {"to", p.to},
                    {"timezone", time_zone_of(*db, org)},
                    {"generated_at", p.to},
                    {"demo", is_demo(caller)},
                    {"summary", summary},
                    {"partial_failures", not_built},
                    {"integration_health", health},
                    {"action_centre", alerts},
                    {"onboarding", {{"items", items}}}};
  // Only audit.view callers get recent_activity (the 10 newest audit events); others get no such
  // key.
  if (caller.can("audit.view")) {
    ordered recent = ordered::array();
    for (const auto& a : recent_activity(*db, org, 10))
      recent.push_back({{"id", a.id},
                        {"action", a.action},
                        {"actor_display_name", a.actor_display_name},
                        {"entity_label", a.entity_label},
                        {"timestamp", a.created_at}});
    answer["recent_activity"] = recent;
  }
  send(ctx, answer);
}

// ---- analytics ----

struct window {
  std::int64_t from_ms = 0;
  std::int64_t to_ms = 0;
};

// Three forms. With neither from nor to, days (default 30, from 1 to 365) counts back from now.
// With both from and to, days must be absent. Anything else is rejected with a field error. A span
// of exactly 366 × 86,400,000 ms passes; one millisecond more fails.
window read_period(const httplib::Request& req, std::int64_t now) {
  const auto from = http::query_instant(req, "from");
  const auto to = http::query_instant(req, "to");
  if (!from && !to) {
    const auto days = http::query_number(req, "days", 30, 1, 365);
    return {now - days * day_ms, now};
  }
  if (http::query_text(req, "days"))
    throw http::invalid_field("days", "cannot be given with from and to");
  if (!from) throw http::invalid_field("from", "is required with to");
  if (!to) throw http::invalid_field("to", "is required with from");
  if (*from >= *to) throw http::invalid_field("from", "must be before to");
  if (*to - *from > max_period_days * day_ms)
    throw http::invalid_field("from", "the period can be at most 366 days long");
  return {*from, *to};
}

period period_of(const window& s) { return {iso_time_ms(s.from_ms), iso_time_ms(s.to_ms)}; }

// change is the percentage change rounded to one decimal. Current 15 against before 12 gives
// round(3 × 1000 / 12) / 10 = 25.0, labelled "+25.0% vs previous period" with trend up. Current 0
// against 12 gives -100.0 and down. Without a pair, or with a previous value of 0, the change
// fields stay null, since there is no ratio.
ordered kpi(const char* key, const char* label, const ordered& value,
            std::optional<std::pair<std::int64_t, std::int64_t>> now_and_before) {
  ordered k = {{"key", key},        {"label", label},          {"value", value},
               {"change", nullptr}, {"change_label", nullptr}, {"trend", nullptr}};
  if (now_and_before && now_and_before->second != 0) {
    const auto [current, before] = *now_and_before;
    double change =
        std::round(static_cast<double>(current - before) * 1000.0 / static_cast<double>(before)) /
        10.0;
    // Example: 9999 against 10000 rounds to -0.0, which compares equal to 0, so the assignment
    // drops the sign.
    if (change == 0) change = 0.0;  // never "-0.0%"
    char label_text[64];
    std::snprintf(label_text, sizeof label_text, "%s%.1f%% vs previous period",
                  change > 0 ? "+" : "", change);
    k["change"] = change;
    k["change_label"] = label_text;
    k["trend"] = change > 0 ? "up" : change < 0 ? "down" : "flat";
  }
  return k;
}

// One point per local day from the day holding the period's start to the day holding its last
// instant; each point holds what `count` gives for the part of that day inside the period.
template <typename Count>
ordered daily(const time_zone& zone, const window& s, Count count) {
  ordered points = ordered::array();
  // Day boundaries come from the zone rather than adding day_ms, so a local day that is not 24
  // hours long still yields one point per date. A window from 10:00 to 15:00 two local days later
  // gives three points: 10:00 to midnight, the whole middle day, and midnight to 15:00.
  for (auto start = zone.day_start(s.from_ms / 1000) * 1000; start < s.to_ms;) {
    const auto next = zone.next_day_start(start / 1000) * 1000;
    if (next <= start) break;  // a damaged zone file must not stall the request
    const window part{std::max(start, s.from_ms), std::min(next, s.to_ms)};
    // The date comes from the clipped part's start, which always lies inside its local day.
    points.push_back({{"date", zone.local_date(part.from_ms / 1000)}, {"value", count(part)}});
    start = next;
  }
  return points;
}

void analytics_overview(http::context& ctx) {
  const auto s = read_period(ctx.req, ctx.app.clock.now_ms());
  // Same length, ending where the period starts: a 30-day period ending now compares with the 30
  // days before it.
  const window before{s.from_ms - (s.to_ms - s.from_ms), s.from_ms};
  const auto p = period_of(s);
  const auto q = period_of(before);
  const auto& org = ctx.caller().organization_id;
  auto db = ctx.app.db.acquire();
  const auto zone_name = time_zone_of(*db, org);
  const auto zone = time_zone::load(zone_name);

  // Only the created figure is compared here, so the previous period calls created_in directly; it
  // is the same figure conversations_in returns.
  const auto conversations = conversations_in(*db, org, p).created;
  const auto conversations_before = created_in(*db, "conversations", org, q);
  const auto messages = messages_in(*db, org, p);
  const auto messages_before = messages_in(*db, org, q);
  const auto customers = customers_in(*db, org, p).created;
  const auto customers_before = customers_in(*db, org, q).created;
  const auto orders = orders_in(*db, org, p);
  const auto orders_before = orders_in(*db, org, q);
  const auto tickets = tickets_in(*db, org, p);
  const auto tickets_before = tickets_in(*db, org, q);

  // Makes the per-part counter for daily. It captures the connection and organization by reference
  // and runs only within this handler. Every point costs its own created_in queries.
  const auto created = [&](const char* table) {
    return [&db, &org, table](const window& part) {
      return created_in(*db, table, org, period_of(part));
    };
  };

  // Delivered over attempted (sent plus failed): 80 delivered out of 90 sent and 10 failed gives
  // "80.0%". With nothing attempted it reads "0.0%" instead of dividing by zero.
  const auto attempted = messages.sent + messages.failed;
  char rate[16];
  std::snprintf(rate, sizeof rate, "%.1f%%",
                attempted == 0 ? 0.0
                               : static_cast<double>(messages.delivered) * 100.0 /
                                     static_cast<double>(attempted));

  using pair = std::pair<std::int64_t, std::int64_t>;
  ordered metrics = ordered::array();
  metrics.push_back(kpi("conversations", "Conversations", conversations,
                        pair{conversations, conversations_before}));
  metrics.push_back(kpi("messages_sent", "Messages sent", messages.sent,
                        pair{messages.sent, messages_before.sent}));
  metrics.push_back(
      kpi("new_customers", "New customers", customers, pair{customers, customers_before}));
  metrics.push_back(
      kpi("orders", "Orders", orders.created, pair{orders.created, orders_before.created}));
  // The change is computed on minor units, while the value shown is the formatted amount.
  metrics.push_back(kpi("revenue", "Revenue (KES)", money::format(orders.revenue_minor),
                        pair{orders.revenue_minor, orders_before.revenue_minor}));
  metrics.push_back(kpi("tickets_opened", "Tickets opened", tickets.created,
                        pair{tickets.created, tickets_before.created}));
  metrics.push_back(kpi("tickets_resolved", "Tickets resolved", tickets.resolved,
                        pair{tickets.resolved, tickets_before.resolved}));
  metrics.push_back(kpi("delivery_rate", "Delivery rate", rate, std::nullopt));

  // Every listed status and priority appears, 0 when no ticket has it; values outside the lists
  // are not reported.
  ordered status = ordered::object();
  for (const auto& [key, n] :
       tickets_by(*db, org, p, "status",
                  {"open", "in_progress", "waiting_on_customer", "resolved", "closed", "reopened"}))
    status[key] = n;
  ordered priority = ordered::object();
  for (const auto& [key, n] :
       tickets_by(*db, org, p, "priority", {"low", "normal", "high", "urgent"}))
    priority[key] = n;

  ordered agents = ordered::array();
  // conversations_handled carries the agent's conversations open or pending now, not a count
  // within the period.
  for (const auto& a : agents_of(*db, org))
    agents.push_back({{"membership_id", a.membership_id},
                      {"display_name", a.display_name},
                      {"tickets_assigned", a.tickets_assigned},
                      {"tickets_resolved", a.tickets_resolved},
                      {"conversations_handled", a.conversations_open}});

  // Broadcasts are in not_built, so their series and performance keep the same shape filled with
  // zeros.
  send(ctx, {{"from", p.from},
             {"to", p.to},
             {"timezone", zone_name},
             {"demo", is_demo(ctx.caller())},
             {"metrics", metrics},
             {"conversation_series", daily(zone, s, created("conversations"))},
             {"ticket_series", daily(zone, s, created("tickets"))},
             {"broadcast_series", daily(zone, s, [](const window&) { return 0; })},
             {"revenue_series", daily(zone, s,
                                      [&](const window& part) {
                                        // Each revenue point is the paid order total of orders
                                        // created within that clipped part of the day.
                                        return money::format(
                                            orders_in(*db, org, period_of(part)).revenue_minor);
                                      })},
             {"ticket_status_distribution", status},
             {"ticket_priority_distribution", priority},
             {"broadcast_performance",
              {{"total_sent", 0},
               {"total_delivered", 0},
               {"total_read", 0},
               {"total_failed", 0},
               {"avg_delivery_rate", 0},
               {"avg_open_rate", 0}}},
             {"agent_metrics", agents},
             {"partial_failures", not_built}});
}

// ---- search ----

void search(http::context& ctx) {
  // q is trimmed before its length is checked, so surrounding spaces neither count toward the 2 to
  // 100 limit nor reach the searches.
  const auto q = text::trim(http::query_text(ctx.req, "q").value_or(""));
  const auto length = text::length(q);
  if (length < 2 || length > 100) throw http::invalid_field("q", "must be 2 to 100 characters");
  // limit (default 5, from 1 to 20) is the page size of the first page in every section; total
  // still reports all matches.
  const auto limit = http::query_number(ctx.req, "limit", 5, 1, 20);
  const http::page_request first{.page = 1, .page_size = limit};
  const auto& caller = ctx.caller();
  const auto& org = caller.organization_id;
  auto db = ctx.app.db.acquire();

  ordered answer = {{"query", q}};
  // Each section needs its own view permission; a signed-in caller with none of them gets back
  // only the query.
  if (caller.can("customers.view")) {
    customers::list_query query;
    query.search = q;
    // Archived and non-archived customers are both searched.
    query.archived = customers::archived_filter::both;
    query.page = first;
    const auto page = customers::list(*db, org, query);
    ordered items = ordered::array();
    for (const auto& c : page.items)
      items.push_back({{"id", c.id},
                       {"display_name", c.display_name},
                       {"primary_phone", maybe(c.primary_phone)},
                       {"primary_email", maybe(c.primary_email)},
                       {"lifecycle_status", c.lifecycle_status},
                       {"route", "/app/customers/" + c.id}});
    answer["customers"] = {{"items", items}, {"total", page.total}};
  }
  if (caller.can("orders.view")) {
    orders::list_query query;
    query.search = q;
    query.page = first;
    const auto page = orders::list(*db, org, query);
    ordered items = ordered::array();
    for (const auto& o : page.items)
      items.push_back({{"id", o.id},
                       {"order_number", o.order_number},
                       {"status", o.status},
                       {"payment_status", o.payment_status},
                       {"fulfillment_status", o.fulfillment_status},
                       {"grand_total", money::format(o.grand_total_minor)},
                       {"currency", "KES"},
                       {"customer_id", o.customer_id},
                       {"customer_name", maybe(o.customer_name)},
                       {"route", "/app/orders/" + o.id}});
    answer["orders"] = {{"items", items}, {"total", page.total}};
  }
  if (caller.can("tickets.view")) {
    tickets::list_query query;
    query.search = q;
    query.page = first;
    const auto page = tickets::list(*db, org, query);
    ordered items = ordered::array();
    for (const auto& t : page.items)
      items.push_back({{"id", t.id},
                       {"ticket_number", t.ticket_number},
                       {"title", t.title},
                       {"status", t.status},
                       {"priority", t.priority},
                       {"category", t.category},
                       {"route", "/app/tickets/" + t.id}});
    answer["tickets"] = {{"items", items}, {"total", page.total}};
  }
  if (caller.can("products.view")) {
    products::list_query query;
    query.search = q;
    query.page = first;
    const auto page = products::list(*db, org, query);
    ordered items = ordered::array();
    for (const auto& pr : page.items)
      items.push_back({{"id", pr.id},
                       {"name", pr.name},
                       {"sku", maybe(pr.sku)},
                       {"category", pr.category},
                       {"availability", pr.availability},
                       {"price", money::format(pr.unit_price_minor)},
                       {"route", "/app/products/" + pr.id}});
    answer["products"] = {{"items", items}, {"total", page.total}};
  }
  send(ctx, answer);
}

}  // namespace

// Dashboard and analytics require their permission before the handler runs; search needs only a
// signed-in caller and checks permissions per section.
void register_routes(http::router& r) {
  r.get("/api/v1/dashboard/overview", http::needs("dashboard.view"), dashboard_overview);
  r.get("/api/v1/analytics/overview", http::needs("analytics.view"), analytics_overview);
  r.get("/api/v1/search", http::signed_in(), search);
}

}  // namespace corvel::insights
