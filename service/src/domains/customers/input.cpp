/*
 * Checks the customer fields of a request body one reader at a time, and throws
 * http::invalid_field naming the field at the first rule that fails. Readers do not depend on each
 * other, so a handler calls only those its request needs. Two readers go to the database:
 * read_member wants an active member of the organization, and read_tag_ids wants tags that belong
 * to it.
 */
#include "domains/customers/input.hpp"

#include <algorithm>

#include "domains/customers/search.hpp"
#include "domains/team/repository.hpp"
#include "http/problem.hpp"
#include "util/text.hpp"

namespace corvel::customers {
namespace {

// Lengths are passed as max to the body's text readers. max_tags and max_custom_fields cap how
// many entries a list may hold.
constexpr std::size_t max_name = 120;
constexpr std::size_t max_email = 254;
constexpr std::size_t max_note = 5000;
constexpr std::size_t max_tags = 50;
constexpr std::size_t max_custom_fields = 30;
constexpr std::size_t max_field_label = 60;
constexpr std::size_t max_field_value = 500;

}  // namespace

std::string read_display_name(const http::body& b) {
  return b.text("display_name", {.max = max_name});
}

phone read_phone(const http::body& b) {
  // Input that is only a plus sign normalises to "+", which is treated as blank, so it gets "is
  // required" rather than the digit-count message.
  const auto normalised = normalise_phone(b.text("primary_phone"));
  if (normalised.empty() || normalised == "+")
    throw http::invalid_field("primary_phone", "is required");
  // An empty key means phone_key turned the number down; the message names 8 to 15 digits as the
  // accepted length.
  auto key = phone_key(normalised);
  if (key.empty())
    throw http::invalid_field("primary_phone",
                              "must be a phone number with 8 to 15 digits, such as +254712345678");
  return {normalised, key};
}

std::optional<std::string> read_email(const http::body& b) {
  auto email = b.optional_text("primary_email");
  // An address longer than 254 characters gets the same message as a malformed one.
  if (email && (email->size() > max_email || !text::is_email(*email)))
    throw http::invalid_field("primary_email", "must be a valid email address");
  return email;
}

std::string read_status(const http::body& b) {
  // "archived" is checked before choice so it gets its own message instead of the generic refusal
  // of a value outside the list.
  if (b.optional_text("lifecycle_status") == "archived")
    throw http::invalid_field("lifecycle_status",
                              "archived is not a lifecycle status; archive the customer instead");
  return b.choice("lifecycle_status", {"lead", "active", "vip", "inactive"});
}

std::string read_source(const http::body& b) {
  // Trimming is off, so " manual" is refused rather than quietly fixed. A missing source becomes
  // "" and is refused, which makes the field required. "manual" and "walk_in" pass; "Manual" and
  // "web-form" fail.
  auto source = b.optional_text("source", {.trim = false}).value_or("");
  const bool ok = !source.empty() && source.size() <= 32 &&
                  std::all_of(source.begin(), source.end(),
                              [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
  if (!ok) throw http::invalid_field("source", "must be a short lower-case word such as manual");
  return source;
}

std::optional<std::string> read_member(db::connection& db, const std::string& organization_id,
                                       const http::body& b) {
  auto id = b.optional_id("assigned_membership_id");
  if (!id) return std::nullopt;
  auto member = team::find_member(db, organization_id, *id);
  // A member who exists but whose status is not "active" is refused just like an unknown id.
  if (!member || member->status != "active")
    throw http::invalid_field("assigned_membership_id",
                              "is not an active member of this organization");
  return id;
}

std::vector<std::string> read_tag_ids(db::connection& db, const std::string& organization_id,
                                      const http::body& b) {
  auto ids = b.ids("tag_ids", max_tags);
  // Only the first unknown id is named, even when several are unknown.
  if (auto unknown = unknown_tags(db, organization_id, ids); !unknown.empty())
    throw http::invalid_field("tag_ids", "holds an unknown tag: " + unknown.front());
  return ids;
}

std::vector<custom_field> read_custom_fields(const http::body& b) {
  std::vector<custom_field> fields;
  for (const auto& row : b.objects("custom_fields")) {
    custom_field f{row.optional_text("label", {.max = max_field_label}).value_or(""),
                   row.optional_text("value", {.max = max_field_value}).value_or("")};
    // Fully blank rows are dropped before the count, so they never count toward the limit of 30.
    if (f.label.empty() && f.value.empty()) continue;
    if (f.label.empty())
      throw http::invalid_field(row.name_of("label"), "is required when there is a value");
    fields.push_back(std::move(f));
  }
  if (fields.size() > max_custom_fields)
    throw http::invalid_field("custom_fields",
                              "may hold at most " + std::to_string(max_custom_fields) + " fields");
  return fields;
}

std::string read_note(const http::body& b, const char* field) {
  return b.text(field, {.max = max_note, .multiline = true});
}

std::optional<std::string> read_opening_note(const http::body& b) {
  return b.optional_text("note", {.max = max_note, .multiline = true});
}

}  // namespace corvel::customers
