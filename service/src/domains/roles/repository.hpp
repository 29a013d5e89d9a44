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
  std::int64_t version = 1;
};

// Creates the five built-in roles of a new organization; returns their ids by role type.
std::map<std::string, std::string> create_system_roles(db::connection& db,
                                                       const std::string& organization_id,
                                                       const std::string& now,
                                                       const std::function<std::string()>& new_id);

std::vector<role> list_roles(db::connection& db, const std::string& organization_id);
std::optional<role> find_role(db::connection& db, const std::string& organization_id,
                              const std::string& role_id);

// Another role of the organization with this name, ignoring letter case.
bool name_taken(db::connection& db, const std::string& organization_id, const std::string& name,
                const std::string& except_id = {});
// Writes a new custom role with its permissions.
void insert_role(db::connection& db, const std::string& organization_id, const role& r);
// Writes name, description and the default flag; bumps the version.
void save_role(db::connection& db, const std::string& organization_id, const role& r);
// Replaces the role's permission set (the keys must be known).
void set_permissions(db::connection& db, const std::string& role_id,
                     const std::vector<std::string>& keys);
// Makes this role the organization's only default.
void make_default(db::connection& db, const std::string& organization_id,
                  const std::string& role_id, const std::string& now);
std::int64_t pending_invitations_for(db::connection& db, const std::string& role_id);
void delete_role(db::connection& db, const std::string& organization_id,
                 const std::string& role_id);
// Membership and user ids of everyone holding the role.
std::vector<std::string> holders(db::connection& db, const std::string& role_id);

}  // namespace corvel::roles
