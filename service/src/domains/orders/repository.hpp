#pragma once
// Orders, their lines, notes and timeline, scoped to one organization on every call. Money is
// in minor units throughout.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "http/envelopes.hpp"

namespace corvel::orders {

inline const std::initializer_list<std::string_view> statuses{"draft", "confirmed", "processing",
                                                              "completed", "cancelled"};
inline const std::initializer_list<std::string_view> payment_statuses{"unpaid", "pending", "paid",
                                                                      "failed", "refunded"};
inline const std::initializer_list<std::string_view> fulfillment_statuses{
    "unfulfilled", "preparing", "ready", "shipped", "delivered", "cancelled"};
inline const std::initializer_list<std::string_view> sorts{
    "created_desc", "created_asc", "total_desc", "total_asc", "updated_desc"};

struct item {
  std::string id;
  std::optional<std::string> product_id;
  std::string product_name;
  std::optional<std::string> sku;
  std::int64_t quantity = 1;
  std::int64_t unit_price_minor = 0;
  std::int64_t line_total_minor = 0;  // computed by total_up
};

struct note {
  std::string id;
  std::string body;
  std::optional<std::string> author_user_id;
  std::string created_at;
};

struct event {
  std::string id;
  std::string title;  // "Payment marked paid"
  std::optional<std::string> body;
  std::optional<std::string> actor_user_id;
  std::string created_at;
};

struct order {
  std::int64_t seq = 0;
  std::string id;
  std::string organization_id;
  std::string order_number;
  std::string customer_id;
  std::optional<std::string> customer_name;  // read, never written
  std::string status = "draft";
  std::string payment_status = "unpaid";
  std::string fulfillment_status = "unfulfilled";
  std::string currency = "KES";
  std::int64_t item_count = 0;
  std::int64_t subtotal_minor = 0;
  std::int64_t discount_minor = 0;
  std::int64_t shipping_minor = 0;
  std::int64_t grand_total_minor = 0;
  std::string delivery_address;
  std::string customer_note;
  std::optional<std::string> assigned_membership_id;
  std::optional<std::string> created_by_user_id;
  std::optional<std::string> cancellation_reason;
  std::int64_t version = 1;
  std::string created_at;
  std::string updated_at;
  std::vector<item> items;      // in the order given; the full record only
  std::vector<note> notes;      // newest first; the full record only
  std::vector<event> timeline;  // newest first; the full record only
};

// Line totals, item count, subtotal and grand total from the lines, discount and delivery
// fee: subtotal = Σ quantity × unit price, grand total = max(0, subtotal − discount + fee).
// false (and the order unchanged) when an amount would pass money::max_minor.
bool total_up(order& o);

// ORD-2026-000123: the year of creation and at least six digits.
std::string number_text(int year, std::int64_t number);

struct list_query {
  std::string search;  // order number or customer name contains it, any case
  std::optional<std::string> customer_id;
  std::optional<std::string> status;
  std::optional<std::string> payment_status;
  std::optional<std::string> fulfillment_status;
  std::optional<std::string> created_from;  // stored time form; inclusive
  std::optional<std::string> created_to;    // exclusive
  std::string sort = "created_desc";
  http::page_request page;
};

struct page_of_orders {
  std::vector<order> items;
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

// Rows without lines, notes or timeline.
page_of_orders list(db::connection& db, const std::string& organization_id,
                    const list_query& query);

// The whole record with lines, notes and timeline; nullopt when it is not this organization's.
std::optional<order> find(db::connection& db, const std::string& organization_id,
                          const std::string& id);

// Issues the organization's next number for the year. Call it inside the create's
// transaction: the number is spent with the order or handed out again if it never commits.
std::int64_t next_number(db::connection& db, const std::string& organization_id, int year);

// Writes a new order with its lines (not notes or timeline). Fills in seq and line ids.
void insert(db::connection& db, order& o);
// Writes every changeable column of an existing order.
void save(db::connection& db, const order& o);
// Replaces the order's lines with these, in this order. Fills in line ids.
void replace_items(db::connection& db, const std::string& order_id, std::vector<item>& items);
void add_note(db::connection& db, const std::string& order_id, const note& n);
void add_event(db::connection& db, const std::string& order_id, const event& e);

}  // namespace corvel::orders
