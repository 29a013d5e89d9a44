#pragma once
// Who is calling: the signed-in member, resolved from the bearer token on every request.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::auth {

struct caller {
  std::string user_id;
  std::string membership_id;
  std::string sign_in_id;
  std::string organization_id;
  std::string organization_name;
  std::string organization_slug;
  std::string email;
  std::string first_name;
  std::string last_name;
  std::string display_name;
  std::string role_id;
  std::string role_name;
  std::string role_type;
  std::vector<std::string> permissions;  // catalogue order

  [[nodiscard]] bool can(std::string_view key) const {
    return std::find(permissions.begin(), permissions.end(), key) != permissions.end();
  }
};

}  // namespace corvel::auth
