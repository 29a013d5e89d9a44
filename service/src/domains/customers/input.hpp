#pragma once
// The customer fields as a request carries them: each reader takes the body, applies the
// rules the client's form applies too, and refuses with a 422 naming the field.
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "domains/customers/repository.hpp"
#include "http/body.hpp"

namespace corvel::customers {

struct phone {
  std::string normalised;
  std::string key;
};

std::string read_display_name(const http::body& b);
phone read_phone(const http::body& b);
// Absent, null or blank: no e-mail.
std::optional<std::string> read_email(const http::body& b);
std::string read_status(const http::body& b);
std::string read_source(const http::body& b);
// An active member of the organization, or nullopt for null (unassigned).
std::optional<std::string> read_member(db::connection& db, const std::string& organization_id,
                                       const http::body& b);
// Tags of the organization, without repeats.
std::vector<std::string> read_tag_ids(db::connection& db, const std::string& organization_id,
                                      const http::body& b);
// {"label", "value"} rows, both trimmed; a row with neither is left out, a value without a
// label refused (nobody could tell later what it was).
std::vector<custom_field> read_custom_fields(const http::body& b);
// Note text under field: required, multi-line.
std::string read_note(const http::body& b, const char* field);
// The note a new customer may come with; a blank one is no note.
std::optional<std::string> read_opening_note(const http::body& b);

}  // namespace corvel::customers
