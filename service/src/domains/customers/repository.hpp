#pragma once
// Customers, their tags, notes and activity, scoped to one organization on every call.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "http/envelopes.hpp"

namespace corvel::customers {

struct note {
  std::string id;
  std::optional<std::string> author_user_id;
  std::string author_display_name;  // empty when the author is gone
  std::string body;
  std::string created_at;
};

struct activity {
  std::string id;
  std::string summary;
  std::string created_at;
};

struct custom_field {
  std::string label;
  std::string value;
  bool operator==(const custom_field&) const = default;
};
// {"label", "value"}: how the fields are stored and how the API shows them.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(custom_field, label, value)

struct customer {
  std::int64_t seq = 0;
  std::string id;
  std::string organization_id;
  std::string display_name;
  std::optional<std::string> primary_phone;
  std::string phone_key;  // empty when there is no number
  std::optional<std::string> primary_email;
  std::string lifecycle_status = "lead";
  bool is_archived = false;
  std::optional<std::string> archived_at;
  std::optional<std::string> assigned_membership_id;
  std::string source = "manual";
  std::optional<std::string> created_by_user_id;
  std::string created_at;
  std::string updated_at;
  std::string last_activity_at;
  std::int64_t total_spent_minor = 0;       // the grand totals of completed orders
  std::int64_t order_count = 0;             // orders that are not cancelled
  std::vector<custom_field> custom_fields;  // in the order they were written
  std::vector<std::string> tag_ids;         // by tag name
  std::vector<note> notes;                  // newest first
  std::vector<activity> activities;         // newest first, the latest few
};

struct tag {
  std::string id;
  std::string name;
  std::string color_token;
  std::string created_at;
  std::int64_t customer_count = 0;
};

enum class archived_filter { active_only, archived_only, both };

// The list orders, by the names the API takes in ?sort= (a leading "-" for descending).
inline constexpr const char* sort_fields[] = {"last_activity_at", "display_name", "created_at"};

struct list_query {
  std::string search;
  std::optional<std::string> lifecycle_status;
  archived_filter archived = archived_filter::active_only;
  std::optional<std::string> tag_id;
  std::optional<std::string> assigned_membership_id;
  std::string sort_field = "last_activity_at";
  bool descending = true;
  http::page_request page;
};

struct page_of_customers {
  std::vector<customer> items;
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

page_of_customers list(db::connection& db, const std::string& organization_id,
                       const list_query& query);

// The whole record with tags, notes and activity; nullopt when it is not this organization's.
std::optional<customer> find(db::connection& db, const std::string& organization_id,
                             const std::string& id);

// The id of the organization's customer holding this phone key, if any.
std::optional<std::string> holder_of_phone(db::connection& db, const std::string& organization_id,
                                           const std::string& phone_key);

// Writes a new customer (without tags, notes or activity). Fills in seq.
void insert(db::connection& db, customer& c);
// Writes every changeable column of an existing customer.
void save(db::connection& db, const customer& c);
// Replaces the customer's tags.
void set_tags(db::connection& db, const std::string& customer_id,
              const std::vector<std::string>& tag_ids);
void add_note(db::connection& db, const std::string& customer_id, const note& n);
void add_activity(db::connection& db, const std::string& customer_id, const std::string& id,
                  const std::string& summary, const std::string& at);
// A message or another touch: the customer moves up the "last interaction" order.
void touch(db::connection& db, const std::string& customer_id, const std::string& at);

std::vector<tag> list_tags(db::connection& db, const std::string& organization_id);
// The ids among these that are not tags of the organization.
std::vector<std::string> unknown_tags(db::connection& db, const std::string& organization_id,
                                      const std::vector<std::string>& tag_ids);
void insert_tag(db::connection& db, const std::string& organization_id, const tag& t);

}  // namespace corvel::customers
