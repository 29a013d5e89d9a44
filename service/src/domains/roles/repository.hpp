#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::roles {

struct role {
  std::string id;
  std::string name;
  std::string description;
  std::string role_type;
  std::vector<std::string> permissions;  // catalogue order
  std::int64_t member_count = 0;
  bool is_default = false;
  bool is_system = false;
  std::string created_at;
  std::string updated_at;
};

// Creates the five built-in roles of a new organization; returns their ids by role type.
std::map<std::string, std::string> create_system_roles(db::connection& db,
                                                       const std::string& organization_id,
                                                       const std::string& now,
                                                       const std::function<std::string()>& new_id);

std::vector<role> list_roles(db::connection& db, const std::string& organization_id);
std::optional<role> find_role(db::connection& db, const std::string& organization_id,
                              const std::string& role_id);

}  // namespace corvel::roles
