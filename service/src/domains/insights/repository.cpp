/*
 * Reads the dashboard and analytics figures of one organization from SQLite. Figures about the
 * present are single rows of figure_counts read through kept. Figures about a period are split by
 * cut_at into whole days, whole hours and leftover edges: most of a long period is summed from the
 * per-day and per-hour tables, and only the edges touch message or domain rows through their
 * created-at indexes. Every query binds the organization id as ?1. Period bounds are bound as text
 * and compared with the stored ISO-8601 strings, so they must be in exactly that form.
 */
#include "domains/insights/repository.hpp"

#include "util/clock.hpp"

namespace corvel::insights {
namespace {

constexpr std::int64_t hour_ms = 3'600'000;
constexpr std::int64_t day_ms = 24 * hour_ms;
// Spliced into the SQL text rather than bound, because a fixed IN list cannot be a single
// parameter; these are the states that count as open for the overdue figure.
constexpr const char* open_tasks = "('open', 'in_progress', 'blocked')";

// Reads column 0 of the first row only. A missing row and a NULL both give 0, so a SUM over no
// matching rows, which SQLite returns as NULL, also reads as 0.
template <typename... Args>
std::int64_t count(db::connection& db, const std::string& sql, const Args&... args) {
  auto st = db.prepare(sql);
  st.bind_all(args...);
  return st.step() && !st.is_null(0) ? st.integer(0) : 0;
}

// A figure kept by the figure_counts triggers (schema step 21); 0 before anything counted.
std::int64_t kept(db::connection& db, const std::string& org, const char* figure) {
  return count(db, "SELECT n FROM figure_counts WHERE organization_id = ?1 AND figure = ?2", org,
               std::string(figure));
}

}  // namespace

// Only created depends on the period; open, pending and unassigned_open are present-state counters
// and ignore it.
conversation_figures conversations_in(db::connection& db, const std::string& org, const period& p) {
  conversation_figures f;
  f.created = created_in(db, "conversations", org, p);
  f.open = kept(db, org, "conversations.open");
  f.pending = kept(db, org, "conversations.pending");
  f.unassigned_open = kept(db, org, "conversations.unassigned_open");
  return f;
}

customer_figures customers_in(db::connection& db, const std::string& org, const period& p) {
  customer_figures f;
  f.total_active = kept(db, org, "customers.active");
  f.archived = kept(db, org, "customers.archived");
  f.created = created_in(db, "customers", org, p);
  return f;
}

order_figures orders_in(db::connection& db, const std::string& org, const period& p) {
  // One aggregate pass over the period's orders. COUNT(*) includes cancelled orders while gross
  // leaves them out. SUM(payment_status = 'paid') counts rows, because a comparison yields 1 or 0
  // in SQLite, and COALESCE turns the NULL sum of no rows into 0. With INDEXED BY, the statement
  // fails to prepare if the named index is missing or unusable.
  auto st = db.prepare(R"sql(
      SELECT COUNT(*),
             COALESCE(SUM(CASE WHEN status <> 'cancelled' THEN grand_total_minor END), 0),
             COALESCE(SUM(CASE WHEN payment_status = 'paid' THEN grand_total_minor END), 0),
             COALESCE(SUM(payment_status = 'paid'), 0),
             COALESCE(SUM(status = 'cancelled'), 0)
      FROM orders INDEXED BY orders_figures_by_created
      WHERE organization_id = ?1 AND created_at >= ?2 AND created_at < ?3)sql");
  st.bind_all(org, p.from, p.to);
  order_figures f;
  // An aggregate without GROUP BY always yields one row, so an empty period still lands here with
  // zeros.
  if (st.step()) {
    f.created = st.integer(0);
    f.gross_minor = st.integer(1);
    f.revenue_minor = st.integer(2);
    f.paid = st.integer(3);
    f.cancelled = st.integer(4);
  }
  return f;
}

ticket_figures tickets_in(db::connection& db, const std::string& org, const period& p) {
  ticket_figures f;
  f.open = kept(db, org, "tickets.open");
  f.urgent_open = kept(db, org, "tickets.urgent_open");
  f.created = created_in(db, "tickets", org, p);
  // Counted by resolved_at, so a ticket created before the period but resolved inside it counts.
  f.resolved = count(db,
                     "SELECT COUNT(*) FROM tickets WHERE organization_id = ?1"
                     " AND resolved_at IS NOT NULL AND resolved_at >= ?2 AND resolved_at < ?3",
                     org, p.from, p.to);
  return f;
}

task_figures tasks_in(db::connection& db, const std::string& org, const period& p) {
  task_figures f;
  f.open = kept(db, org, "tasks.open");
  // No lower bound: a task still open whose due time falls before the period's end counts, however
  // long ago it fell due.
  f.overdue = count(db,
                    "SELECT COUNT(*) FROM tasks WHERE organization_id = ?1"
                    " AND due_at IS NOT NULL AND due_at < ?2 AND status IN " +
                        std::string(open_tasks),
                    org, p.to);
  f.completed = count(db,
                      "SELECT COUNT(*) FROM tasks WHERE organization_id = ?1"
                      " AND completed_at IS NOT NULL AND completed_at >= ?2 AND completed_at < ?3",
                      org, p.from, p.to);
  return f;
}

namespace {

// Outbound states are cumulative: 3 messages in read add 3 to sent, delivered and read, while 2 in
// delivered add to sent and delivered only. Other outbound statuses add nothing. Inbound adds to
// received whatever its status.
void add_messages(message_figures& f, const std::string& direction, const std::string& status,
                  std::int64_t n) {
  if (direction == "inbound") {
    f.received += n;
  } else if (direction == "outbound") {
    if (status == "sent" || status == "delivered" || status == "read") f.sent += n;
    if (status == "delivered" || status == "read") f.delivered += n;
    if (status == "read") f.read += n;
    if (status == "failed") f.failed += n;
  }
}

void add_message_rows(message_figures& f, db::connection& db, const std::string& org,
                      const std::string& from, const std::string& to) {
  auto st = db.prepare(R"sql(
      SELECT direction, status, COUNT(*) FROM messages INDEXED BY messages_by_created
      WHERE organization_id = ?1 AND created_at >= ?2 AND created_at < ?3
      GROUP BY direction, status)sql");
  st.bind_all(org, from, to);
  while (st.step()) add_messages(f, st.text(0), st.text(1), st.integer(2));
}

// The counts kept per UTC day (from and to: 2026-12-16) or per hour (2026-12-16T09).
void add_kept_messages(message_figures& f, db::connection& db, bool by_day, const std::string& org,
                       const std::string& from, const std::string& to) {
  // Bounds are day keys (YYYY-MM-DD) or hour keys (YYYY-MM-DDTHH). Both are fixed-width, so text
  // comparison orders them by time, and the upper bound is exclusive like the period's.
  auto st = db.prepare(by_day ? "SELECT direction, status, SUM(n) FROM message_days"
                                " WHERE organization_id = ?1 AND day >= ?2 AND day < ?3"
                                " GROUP BY direction, status"
                              : "SELECT direction, status, SUM(n) FROM message_hours"
                                " WHERE organization_id = ?1 AND hour >= ?2 AND hour < ?3"
                                " GROUP BY direction, status");
  st.bind_all(org, from, to);
  while (st.step()) add_messages(f, st.text(0), st.text(1), st.integer(2));
}

// [from, to) cut at whole units (hours, days): the units inside, and the parts before and after.
struct cut {
  std::int64_t first = 0;  // start of the first whole unit
  std::int64_t last = 0;   // end of the last whole unit
  [[nodiscard]] bool has_whole() const { return first < last; }
};
// first rounds from up to a unit boundary and last rounds to down. With hours, 09:20 to 12:10
// gives first 10:00 and last 12:00: two whole hours, plus edges 09:20–10:00 and 12:00–12:10. From
// 09:20 to 09:50 gives first 10:00 after last 09:00, so has_whole is false. Assumes non-negative
// instants, since integer division truncates toward zero.
cut cut_at(std::int64_t from, std::int64_t to, std::int64_t unit) {
  return {(from + unit - 1) / unit * unit, to / unit * unit};
}

// Whole hours from the kept counts, the partial hours at either edge from the index.
void add_messages_by_hour(message_figures& f, db::connection& db, const std::string& org,
                          std::int64_t from, std::int64_t to) {
  // The day edges handed in by messages_in are empty when the period already starts or ends on a
  // day boundary; this skips their query.
  if (from >= to) return;
  const auto hours = cut_at(from, to, hour_ms);
  if (!hours.has_whole()) {
    add_message_rows(f, db, org, iso_time_ms(from), iso_time_ms(to));
    return;
  }
  add_message_rows(f, db, org, iso_time_ms(from), iso_time_ms(hours.first));
  add_message_rows(f, db, org, iso_time_ms(hours.last), iso_time_ms(to));
  // substr(0, 13) cuts the instant to its hour key. The three reads cover [from, first), [first,
  // last) and [last, to) once each.
  add_kept_messages(f, db, false, org, iso_time_ms(hours.first).substr(0, 13),
                    iso_time_ms(hours.last).substr(0, 13));
}

std::int64_t created_rows(db::connection& db, const std::string& table, const std::string& org,
                          const std::string& from, const std::string& to) {
  // The customers' created-at index leads with the archived flag.
  return count(db,
               "SELECT COUNT(*) FROM " + table + " WHERE organization_id = ?1" +
                   (table == "customers" ? " AND is_archived IN (0, 1)" : "") +
                   " AND created_at >= ?2 AND created_at < ?3",
               org, from, to);
}

}  // namespace

// An unparsable or empty period returns zeros without querying. Example: from 22:30 to 03:15 three
// days later. The two whole days in between come from message_days. The leading edge 22:30–00:00
// splits into rows for 22:30–23:00 plus the kept 23 hour. The trailing edge 00:00–03:15 splits
// into kept hours 00–02 plus rows for 03:00–03:15.
message_figures messages_in(db::connection& db, const std::string& org, const period& p) {
  message_figures f;
  const auto from = parse_instant(p.from);
  const auto to = parse_instant(p.to);
  if (!from || !to || *from >= *to) return f;
  // Whole days from the daily counts, the partial days at either edge by the hour.
  const auto days = cut_at(*from, *to, day_ms);
  if (!days.has_whole()) {
    add_messages_by_hour(f, db, org, *from, *to);
    return f;
  }
  add_messages_by_hour(f, db, org, *from, days.first);
  add_messages_by_hour(f, db, org, days.last, *to);
  add_kept_messages(f, db, true, org, iso_time_ms(days.first).substr(0, 10),
                    iso_time_ms(days.last).substr(0, 10));
  return f;
}

// assigned_workload adds three separately kept counters; none of the figures depends on a period.
team_figures team_of(db::connection& db, const std::string& org) {
  team_figures f;
  f.active_members = count(
      db, "SELECT COUNT(*) FROM memberships WHERE organization_id = ?1 AND status = 'active'", org);
  f.assigned_workload = kept(db, org, "conversations.assigned_active") +
                        kept(db, org, "tickets.assigned_open") +
                        kept(db, org, "tasks.assigned_open");
  return f;
}

// Same day cut as messages_in, but the partial days at each edge are counted straight from the
// table, not split by hour. created_days rows are keyed by the table name as kind, and a NULL SUM
// over no days reads as 0 through count.
std::int64_t created_in(db::connection& db, const char* table, const std::string& org,
                        const period& p) {
  // table is customers, conversations or tickets, never outside input.
  const auto from = parse_instant(p.from);
  const auto to = parse_instant(p.to);
  if (!from || !to || *from >= *to) return 0;
  const auto days = cut_at(*from, *to, day_ms);
  if (!days.has_whole()) return created_rows(db, table, org, p.from, p.to);
  return created_rows(db, table, org, p.from, iso_time_ms(days.first)) +
         created_rows(db, table, org, iso_time_ms(days.last), p.to) +
         count(db,
               "SELECT SUM(n) FROM created_days WHERE organization_id = ?1 AND kind = ?2"
               " AND day >= ?3 AND day < ?4",
               org, std::string(table), iso_time_ms(days.first).substr(0, 10),
               iso_time_ms(days.last).substr(0, 10));
}

// Seeded with every key at 0 in the given order; each grouped row then sets the count of every
// entry with the matching key. Values not among the keys are dropped. column is spliced into the
// SQL, so it must be a literal column name.
std::vector<std::pair<std::string, std::int64_t>> tickets_by(db::connection& db,
                                                             const std::string& org,
                                                             const period& p, const char* column,
                                                             const std::vector<std::string>& keys) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& key : keys) out.emplace_back(key, 0);
  auto st = db.prepare("SELECT " + std::string(column) +
                       ", COUNT(*) FROM tickets WHERE organization_id = ?1"
                       " AND created_at >= ?2 AND created_at < ?3 GROUP BY 1");
  st.bind_all(org, p.from, p.to);
  while (st.step()) {
    const auto key = st.text(0);
    for (auto& [k, n] : out)
      if (k == key) n = st.integer(1);
  }
  return out;
}

// Correlated subqueries per active membership: tickets are counted over all time by current
// assignment, and conversations by current assignment while open or pending. Names are compared
// case-insensitively, and ties fall back to membership id, so the order is stable.
std::vector<agent_figures> agents_of(db::connection& db, const std::string& org) {
  auto st = db.prepare(R"sql(
      SELECT m.id, u.display_name,
        (SELECT COUNT(*) FROM tickets t
         WHERE t.organization_id = m.organization_id AND t.assigned_membership_id = m.id),
        (SELECT COUNT(*) FROM tickets t
         WHERE t.organization_id = m.organization_id AND t.assigned_membership_id = m.id
           AND t.status IN ('resolved', 'closed')),
        (SELECT COUNT(*) FROM conversations c
         WHERE c.organization_id = m.organization_id AND c.assigned_membership_id = m.id
           AND c.status IN ('open', 'pending'))
      FROM memberships m JOIN users u ON u.id = m.user_id
      WHERE m.organization_id = ?1 AND m.status = 'active'
      ORDER BY u.display_name COLLATE NOCASE, m.id)sql");
  st.bind_all(org);
  std::vector<agent_figures> out;
  while (st.step())
    out.push_back({.membership_id = st.text(0),
                   .display_name = st.text(1),
                   .tickets_assigned = st.integer(2),
                   .tickets_resolved = st.integer(3),
                   .conversations_open = st.integer(4)});
  return out;
}

std::optional<std::string> whatsapp_status(db::connection& db, const std::string& org) {
  // status = 'active' sorts as 1 before 0 under DESC, so any active connection wins. Among the
  // rest, the latest updated_at decides, then the highest seq.
  auto st = db.prepare(
      "SELECT status FROM whatsapp_connections WHERE organization_id = ?1"
      " ORDER BY status = 'active' DESC, updated_at DESC, seq DESC LIMIT 1");
  st.bind_all(org);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::string copilot_status(db::connection& db, const std::string& org) {
  auto st =
      db.prepare("SELECT enabled, check_status FROM copilot_settings WHERE organization_id = ?1");
  st.bind_all(org);
  // Unchecked also covers an enabled copilot whose check_status is NULL or any value other than
  // verified or error.
  if (!st.step()) return "unchecked";
  if (st.integer(0) == 0) return "disabled";
  const auto check = st.optional_text(1);
  if (check == "verified") return "connected";
  if (check == "error") return "error";
  return "unchecked";
}

setup_state setup_of(db::connection& db, const std::string& org) {
  setup_state s;
  s.has_support_email =
      count(db,
            "SELECT COUNT(*) FROM organization_settings WHERE organization_id = ?1"
            " AND support_email <> ''",
            org) > 0;
  s.whatsapp_active = whatsapp_status(db, org) == "active";
  // True with a second active member, or with any invitation row at all, whatever its state.
  s.team_invited =
      count(db, "SELECT COUNT(*) FROM memberships WHERE organization_id = ?1 AND status = 'active'",
            org) > 1 ||
      count(db, "SELECT EXISTS (SELECT 1 FROM invitations WHERE organization_id = ?1)", org) > 0;
  s.has_customer =
      count(db, "SELECT EXISTS (SELECT 1 FROM customers WHERE organization_id = ?1)", org) > 0;
  s.has_order =
      count(db, "SELECT EXISTS (SELECT 1 FROM orders WHERE organization_id = ?1)", org) > 0;
  return s;
}

std::vector<activity> recent_activity(db::connection& db, const std::string& org, int limit) {
  auto st = db.prepare(
      "SELECT id, action, actor_display_name, entity_label, created_at FROM audit_events"
      " WHERE organization_id = ?1 ORDER BY created_at DESC LIMIT ?2");
  st.bind_all(org, static_cast<std::int64_t>(limit));
  std::vector<activity> out;
  while (st.step())
    out.push_back({.id = st.text(0),
                   .action = st.text(1),
                   .actor_display_name = st.text(2),
                   .entity_label = st.text(3),
                   .created_at = st.text(4)});
  return out;
}

std::string time_zone_of(db::connection& db, const std::string& org) {
  auto st = db.prepare("SELECT timezone FROM organization_settings WHERE organization_id = ?1");
  st.bind_all(org);
  return st.step() ? st.text(0) : "Africa/Nairobi";
}

}  // namespace corvel::insights
