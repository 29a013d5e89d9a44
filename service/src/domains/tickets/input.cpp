/*
 * Readers that pull ticket fields out of a request body, applying length limits and checking that
 * any referenced id belongs to the caller's organization. Text fields go through the body's text
 * readers with a maximum. Ids are looked up with their own domain's find, and a miss is refused
 * with the field named.
 */
#include "domains/tickets/input.hpp"

#include "domains/conversations/repository.hpp"
#include "domains/customers/repository.hpp"
#include "domains/orders/repository.hpp"
#include "domains/team/repository.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"

namespace corvel::tickets {
namespace {

// These limits are passed as .max to the body's text readers.
constexpr std::size_t max_title = 200;
constexpr std::size_t max_description = 10000;
constexpr std::size_t max_note = 5000;

}  // namespace

std::string read_title(const http::body& b) { return b.text("title", {.max = max_title}); }

std::string read_description(const http::body& b) {
  // A missing description becomes the empty string, which is stored as it is.
  return b.optional_text("description", {.max = max_description, .multiline = true}).value_or("");
}

std::string read_note(const http::body& b) {
  return b.text("body", {.max = max_note, .multiline = true});
}

std::optional<std::string> read_due(const http::body& b) {
  auto due = b.optional_instant("due_at");
  if (!due) return std::nullopt;
  // The time is stored in the same iso_time_ms form as the ticket's other times.
  return iso_time_ms(*due);
}

std::optional<std::string> read_customer(db::connection& db, const std::string& organization_id,
                                         const http::body& b) {
  auto id = b.optional_id("customer_id");
  // The lookup is scoped to the organization, so an id that exists only elsewhere is refused just
  // like an unknown one.
  if (id && !customers::find(db, organization_id, *id))
    throw http::invalid_field("customer_id", "is not a customer of this organization");
  return id;
}

std::optional<std::string> read_conversation(db::connection& db, const std::string& organization_id,
                                             const http::body& b) {
  auto id = b.optional_id("conversation_id");
  if (id && !conversations::find(db, organization_id, *id))
    throw http::invalid_field("conversation_id", "is not a conversation of this organization");
  return id;
}

std::optional<std::string> read_order(db::connection& db, const std::string& organization_id,
                                      const http::body& b) {
  auto id = b.optional_id("order_id");
  if (id && !orders::find(db, organization_id, *id))
    throw http::invalid_field("order_id", "is not an order of this organization");
  return id;
}

std::optional<std::string> read_member(db::connection& db, const std::string& organization_id,
                                       const http::body& b, const char* field) {
  auto id = b.optional_id(field);
  if (!id) return std::nullopt;
  auto member = team::find_member(db, organization_id, *id);
  // A member who is found but whose status is not "active" is refused the same way as one who does
  // not exist.
  if (!member || member->status != "active")
    throw http::invalid_field(field, "is not an active member of this organization");
  return id;
}

}  // namespace corvel::tickets
