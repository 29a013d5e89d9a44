#include "domains/insights/repository.hpp"

#include "util/clock.hpp"

namespace corvel::insights {
namespace {

constexpr const char* open_tickets = "('open', 'in_progress', 'waiting_on_customer', 'reopened')";
constexpr const char* open_tasks = "('open', 'in_progress', 'blocked')";

template <typename... Args>
std::int64_t count(db::connection& db, const std::string& sql, const Args&... args) {
  auto st = db.prepare(sql);
  st.bind_all(args...);
  return st.step() && !st.is_null(0) ? st.integer(0) : 0;
}

}  // namespace

conversation_figures conversations_in(db::connection& db, const std::string& org, const period& p) {
  conversation_figures f;
  f.created = created_in(db, "conversations", org, p);
  f.open = count(
      db, "SELECT COUNT(*) FROM conversations WHERE organization_id = ?1 AND status = 'open'", org);
  f.pending = count(
      db, "SELECT COUNT(*) FROM conversations WHERE organization_id = ?1 AND status = 'pending'",
      org);
  f.unassigned_open = count(db,
                            "SELECT COUNT(*) FROM conversations WHERE organization_id = ?1"
                            " AND assigned_membership_id IS NULL AND status = 'open'",
                            org);
  return f;
}

customer_figures customers_in(db::connection& db, const std::string& org, const period& p) {
  customer_figures f;
  f.total_active = count(
      db, "SELECT COUNT(*) FROM customers WHERE organization_id = ?1 AND is_archived = 0", org);
  f.archived = count(
      db, "SELECT COUNT(*) FROM customers WHERE organization_id = ?1 AND is_archived = 1", org);
  f.created = count(db,
                    "SELECT COUNT(*) FROM customers WHERE organization_id = ?1"
                    " AND is_archived IN (0, 1) AND created_at >= ?2 AND created_at < ?3",
                    org, p.from, p.to);
  return f;
}

order_figures orders_in(db::connection& db, const std::string& org, const period& p) {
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
  f.open = count(db,
                 "SELECT COUNT(*) FROM tickets WHERE organization_id = ?1 AND status IN " +
                     std::string(open_tickets),
                 org);
  f.urgent_open = count(db,
                        "SELECT COUNT(*) FROM tickets WHERE organization_id = ?1"
                        " AND priority = 'urgent' AND status IN " +
                            std::string(open_tickets),
                        org);
  f.created = created_in(db, "tickets", org, p);
  f.resolved = count(db,
                     "SELECT COUNT(*) FROM tickets WHERE organization_id = ?1"
                     " AND resolved_at IS NOT NULL AND resolved_at >= ?2 AND resolved_at < ?3",
                     org, p.from, p.to);
  return f;
}

task_figures tasks_in(db::connection& db, const std::string& org, const period& p) {
  task_figures f;
  f.open = count(db,
                 "SELECT COUNT(*) FROM tasks WHERE organization_id = ?1 AND status IN " +
                     std::string(open_tasks),
                 org);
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

}  // namespace

message_figures messages_in(db::connection& db, const std::string& org, const period& p) {
  constexpr std::int64_t hour_ms = 3'600'000;
  message_figures f;
  const auto from = parse_instant(p.from);
  const auto to = parse_instant(p.to);
  if (!from || !to || *from >= *to) return f;
  // Whole hours from the kept counts, the partial hours at either edge from the index.
  const auto first_hour = (*from + hour_ms - 1) / hour_ms * hour_ms;
  const auto last_hour = *to / hour_ms * hour_ms;
  if (first_hour >= last_hour) {
    add_message_rows(f, db, org, p.from, p.to);
    return f;
  }
  add_message_rows(f, db, org, p.from, iso_time_ms(first_hour));
  add_message_rows(f, db, org, iso_time_ms(last_hour), p.to);
  auto st = db.prepare(R"sql(
      SELECT direction, status, SUM(n) FROM message_hours
      WHERE organization_id = ?1 AND hour >= ?2 AND hour < ?3
      GROUP BY direction, status)sql");
  st.bind_all(org, iso_time_ms(first_hour).substr(0, 13), iso_time_ms(last_hour).substr(0, 13));
  while (st.step()) add_messages(f, st.text(0), st.text(1), st.integer(2));
  return f;
}

team_figures team_of(db::connection& db, const std::string& org) {
  team_figures f;
  f.active_members = count(
      db, "SELECT COUNT(*) FROM memberships WHERE organization_id = ?1 AND status = 'active'", org);
  f.assigned_workload =
      count(db,
            "SELECT COUNT(*) FROM conversations WHERE organization_id = ?1"
            " AND assigned_membership_id IS NOT NULL AND status IN ('open', 'pending')",
            org) +
      count(db,
            "SELECT COUNT(*) FROM tickets WHERE organization_id = ?1"
            " AND assigned_membership_id IS NOT NULL AND status IN " +
                std::string(open_tickets),
            org) +
      count(db,
            "SELECT COUNT(*) FROM tasks WHERE organization_id = ?1"
            " AND assigned_membership_id IS NOT NULL AND status IN " +
                std::string(open_tasks),
            org);
  return f;
}

std::int64_t created_in(db::connection& db, const char* table, const std::string& org,
                        const period& p) {
  // table is one of the two names the callers pass, never outside input.
  return count(db,
               "SELECT COUNT(*) FROM " + std::string(table) +
                   " WHERE organization_id = ?1 AND created_at >= ?2 AND created_at < ?3",
               org, p.from, p.to);
}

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
