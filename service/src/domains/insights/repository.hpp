#pragma once
// The figures of the dashboard and analytics, never by reading whole tables: what holds now
// (open, active, assigned) from the counts the database keeps (schema step 21), what happened
// in a period from an index range of one organization (step 20 and the domains' own indexes).
// Periods are [from, to) in the stored time form (ISO-8601 UTC with milliseconds).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::insights {

struct period {
  std::string from;  // inclusive
  std::string to;    // exclusive
};

struct conversation_figures {
  std::int64_t created = 0;
  std::int64_t open = 0;
  std::int64_t pending = 0;
  std::int64_t unassigned_open = 0;
};
conversation_figures conversations_in(db::connection& db, const std::string& org, const period& p);

struct customer_figures {
  std::int64_t total_active = 0;
  std::int64_t created = 0;
  std::int64_t archived = 0;
};
customer_figures customers_in(db::connection& db, const std::string& org, const period& p);

struct order_figures {
  std::int64_t created = 0;
  std::int64_t gross_minor = 0;    // not cancelled
  std::int64_t revenue_minor = 0;  // paid
  std::int64_t paid = 0;
  std::int64_t cancelled = 0;
};
order_figures orders_in(db::connection& db, const std::string& org, const period& p);

struct ticket_figures {
  std::int64_t open = 0;
  std::int64_t urgent_open = 0;
  std::int64_t created = 0;
  std::int64_t resolved = 0;  // resolved_at within the period
};
ticket_figures tickets_in(db::connection& db, const std::string& org, const period& p);

struct task_figures {
  std::int64_t open = 0;
  std::int64_t overdue = 0;  // open and due before the period's end
  std::int64_t completed = 0;
};
task_figures tasks_in(db::connection& db, const std::string& org, const period& p);

struct message_figures {
  std::int64_t sent = 0;       // outbound: sent, delivered or read
  std::int64_t delivered = 0;  // outbound: delivered or read
  std::int64_t read = 0;
  std::int64_t failed = 0;
  std::int64_t received = 0;  // inbound
};
message_figures messages_in(db::connection& db, const std::string& org, const period& p);

struct team_figures {
  std::int64_t active_members = 0;
  std::int64_t assigned_workload = 0;  // open work that has an agent
};
team_figures team_of(db::connection& db, const std::string& org);

// Rows of a table created within the period: conversations or tickets, for daily series.
std::int64_t created_in(db::connection& db, const char* table, const std::string& org,
                        const period& p);

// Tickets created within the period by a column's current value (status or priority), in
// the order of the given keys, zeros included.
std::vector<std::pair<std::string, std::int64_t>> tickets_by(db::connection& db,
                                                             const std::string& org,
                                                             const period& p, const char* column,
                                                             const std::vector<std::string>& keys);

struct agent_figures {
  std::string membership_id;
  std::string display_name;
  std::int64_t tickets_assigned = 0;
  std::int64_t tickets_resolved = 0;
  std::int64_t conversations_open = 0;
};
std::vector<agent_figures> agents_of(db::connection& db, const std::string& org);

// The organization's WhatsApp connection state: "active" when one is, else the status of the
// latest changed connection; nullopt without any.
std::optional<std::string> whatsapp_status(db::connection& db, const std::string& org);
// disabled, connected, error or unchecked.
std::string copilot_status(db::connection& db, const std::string& org);

struct setup_state {
  bool has_support_email = false;
  bool whatsapp_active = false;
  bool team_invited = false;
  bool has_customer = false;
  bool has_order = false;
};
setup_state setup_of(db::connection& db, const std::string& org);

struct activity {
  std::string id;
  std::string action;
  std::string actor_display_name;
  std::string entity_label;
  std::string created_at;
};
std::vector<activity> recent_activity(db::connection& db, const std::string& org, int limit);

// The organization's time zone setting.
std::string time_zone_of(db::connection& db, const std::string& org);

}  // namespace corvel::insights
