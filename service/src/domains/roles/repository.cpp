#include "domains/roles/repository.hpp"

#include "auth/authenticate.hpp"
#include "auth/permissions.hpp"

namespace corvel::roles {
namespace {

constexpr const char* select_roles = R"sql(
  SELECT r.id, r.name, r.description, r.role_type, r.is_default, r.is_system, r.created_at,
         r.updated_at,
         (SELECT COUNT(*) FROM memberships m WHERE m.role_id = r.id) AS member_count
  FROM roles r
  WHERE r.organization_id = ?1)sql";

role read_role(db::connection& db, const db::statement& st) {
  role r;
  r.id = st.text(0);
  r.name = st.text(1);
  r.description = st.text(2);
  r.role_type = st.text(3);
  r.is_default = st.integer(4) != 0;
  r.is_system = st.integer(5) != 0;
  r.created_at = st.text(6);
  r.updated_at = st.text(7);
  r.member_count = st.integer(8);
  r.permissions = auth::role_permissions(db, r.id);
  return r;
}

}  // namespace

std::map<std::string, std::string> create_system_roles(db::connection& db,
                                                       const std::string& organization_id,
                                                       const std::string& now,
                                                       const std::function<std::string()>& new_id) {
  std::map<std::string, std::string> ids;
  for (const auto& sr : auth::system_roles()) {
    const std::string id = new_id();
    db.prepare(R"sql(
        INSERT INTO roles (id, organization_id, name, description, role_type, is_system,
                           is_default, created_at, updated_at)
        VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7, ?7))sql")
        .bind_all(id, organization_id, sr.name, sr.description, sr.role_type, sr.is_default, now)
        .run();
    for (const auto& key : auth::system_role_permissions(sr.role_type))
      db.prepare("INSERT INTO role_permissions (role_id, permission_key) VALUES (?1, ?2)")
          .bind_all(id, key)
          .run();
    ids.emplace(sr.role_type, id);
  }
  return ids;
}

std::vector<role> list_roles(db::connection& db, const std::string& organization_id) {
  // Built-in roles first, from the most to the least powerful, then custom ones by name.
  auto st = db.prepare(std::string(select_roles) + R"sql(
    ORDER BY r.is_system DESC,
             CASE r.role_type WHEN 'owner' THEN 0 WHEN 'administrator' THEN 1
               WHEN 'manager' THEN 2 WHEN 'agent' THEN 3 WHEN 'viewer' THEN 4 ELSE 5 END,
             r.name COLLATE NOCASE)sql");
  st.bind_all(organization_id);
  std::vector<role> out;
  while (st.step()) out.push_back(read_role(db, st));
  return out;
}

std::optional<role> find_role(db::connection& db, const std::string& organization_id,
                              const std::string& role_id) {
  auto st = db.prepare(std::string(select_roles) + " AND r.id = ?2");
  st.bind_all(organization_id, role_id);
  if (!st.step()) return std::nullopt;
  return read_role(db, st);
}

}  // namespace corvel::roles
