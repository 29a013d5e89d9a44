#pragma once
// The permission catalogue and the permission sets of the built-in roles.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::auth {

struct permission {
  std::string_view group;
  std::string_view key;
};

// Every key the service knows, grouped, in the order the client lists them.
std::span<const permission> catalogue();
bool is_known_permission(std::string_view key);
// Position in the catalogue (unknown keys sort last), to return keys in catalogue order.
std::size_t catalogue_position(std::string_view key);

struct system_role {
  std::string_view role_type;
  std::string_view name;
  std::string_view description;
  bool is_default;  // offered first for new invitations
};

std::span<const system_role> system_roles();
// The keys a built-in role type grants, in catalogue order.
std::vector<std::string> system_role_permissions(std::string_view role_type);

}  // namespace corvel::auth
