#pragma once
// The ticket fields as a request carries them: each reader takes the body, applies the rules,
// and refuses with a 422 naming the field.
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "http/body.hpp"

namespace corvel::tickets {

std::string read_title(const http::body& b);
// Absent, null or blank: empty.
std::string read_description(const http::body& b);
std::string read_note(const http::body& b);
// The time as stored (UTC, milliseconds), or nullopt for absent or null.
std::optional<std::string> read_due(const http::body& b);

// Ids that must name a record of the organization; nullopt for absent or null.
std::optional<std::string> read_customer(db::connection& db, const std::string& organization_id,
                                         const http::body& b);
std::optional<std::string> read_conversation(db::connection& db, const std::string& organization_id,
                                             const http::body& b);
std::optional<std::string> read_order(db::connection& db, const std::string& organization_id,
                                      const http::body& b);
// An active member of the organization under this field, or nullopt for null (nobody).
std::optional<std::string> read_member(db::connection& db, const std::string& organization_id,
                                       const http::body& b, const char* field);

}  // namespace corvel::tickets
