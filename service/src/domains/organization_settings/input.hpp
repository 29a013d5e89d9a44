#pragma once
// What a change of the organization settings may hold, who may change each field, and the
// rules each value keeps: the same sentences the settings screens show.
#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

#include "auth/caller.hpp"
#include "domains/organization_settings/repository.hpp"
#include "http/body.hpp"

namespace corvel::organization_settings {

struct field_rule {
  std::string_view name;
  std::string_view key;  // the key of the settings section that edits it
};

// Every changeable field, in the order answers list them and refusals are checked.
extern const std::array<field_rule, 21> fields;

// Refuses a member that is no setting (422), then a setting the caller's keys do not cover
// (403), naming the first of either.
void check_members(const http::body& body, const auth::caller& caller);

// Reads every field the body gives over s; the first value breaking its rule is refused (422)
// and s is then only partly changed, so callers work on a copy.
void read_changes(const http::body& body, settings_record& s);

// Whether the name is a time zone this machine knows (Africa/Nairobi, UTC, …).
bool is_time_zone(std::string_view name);

// The wire shape.
nlohmann::json to_json(const settings_record& s);

}  // namespace corvel::organization_settings
