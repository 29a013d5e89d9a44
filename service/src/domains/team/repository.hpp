#pragma once
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::team {

struct member {
  std::string membership_id;
  std::string user_id;
  std::string first_name;
  std::string last_name;
  std::string display_name;
  std::string email;
  std::string role_id;
  std::string role_name;
  std::string role_type;
  std::string status;
  std::string joined_at;
};

std::vector<member> list_members(db::connection& db, const std::string& organization_id);
std::optional<member> find_member(db::connection& db, const std::string& organization_id,
                                  const std::string& membership_id);

}  // namespace corvel::team
