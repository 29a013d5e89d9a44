#pragma once
// Tickets, their notes and timeline, scoped to one organization on every call.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "http/envelopes.hpp"

namespace corvel::tickets {

struct note {
  std::string id;
  std::string body;
  std::optional<std::string> author_user_id;
  std::string created_at;
};

struct event {
  std::string id;
  std::string event;  // snake case: status_changed
  std::optional<std::string> detail;
  std::optional<std::string> actor_user_id;
  std::string created_at;
};

struct ticket {
  std::int64_t seq = 0;
  std::string id;
  std::string organization_id;
  std::int64_t number = 0;
  std::string ticket_number;
  std::string title;
  std::string description;  // empty in list rows
  std::optional<std::string> customer_id;
  std::optional<std::string> customer_name;  // read, never written
  std::optional<std::string> conversation_id;
  std::optional<std::string> order_id;
  std::string source = "manual";
  std::string status = "open";
  std::string priority = "normal";
  std::string category = "general";
  std::optional<std::string> assigned_membership_id;
  std::optional<std::string> created_by_user_id;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> resolved_at;
  std::optional<std::string> closed_at;
  std::optional<std::string> due_at;
  std::vector<note> notes;      // newest first; the full record only
  std::vector<event> timeline;  // newest first; the full record only
};

// TKT-000042: at least six digits.
std::string number_text(std::int64_t number);

struct list_query {
  std::string search;  // title, number or customer name contains it, any case
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::string> category;
  std::optional<std::string> assigned_membership_id;
  std::optional<std::string> customer_id;
  http::page_request page;
};

struct page_of_tickets {
  std::vector<ticket> items;
  std::int64_t total = 0;
};

// The two statements of a list: the count, and the page (whose last two parameters, after
// args, are the limit and the offset). A page that counts carries the total in an extra last
// column of each row.
struct list_sql {
  std::string count;
  std::string page;
  std::vector<std::string> args;
  bool page_counts = false;
};
list_sql build_list(const std::string& organization_id, const list_query& query);

// Newest created first; rows without description, notes or timeline.
page_of_tickets list(db::connection& db, const std::string& organization_id,
                     const list_query& query);

// The whole record with notes and timeline; nullopt when it is not this organization's.
std::optional<ticket> find(db::connection& db, const std::string& organization_id,
                           const std::string& id);

// Issues the organization's next ticket number. Call it inside the create's transaction: the
// number is spent with the ticket or handed out again if the ticket never commits.
std::int64_t next_number(db::connection& db, const std::string& organization_id);

// Writes a new ticket (without notes or timeline). Fills in seq.
void insert(db::connection& db, ticket& t);
// Writes every changeable column of an existing ticket.
void save(db::connection& db, const ticket& t);
void add_note(db::connection& db, const std::string& ticket_id, const note& n);
void add_event(db::connection& db, const std::string& ticket_id, const event& e);

}  // namespace corvel::tickets
