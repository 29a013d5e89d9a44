/*
 * Reads and writes an organization's roles and their permission keys through SQL. Every read goes
 * through select_roles and read_role, so each role comes back with its member count and its full
 * permission list. Permissions live in role_permissions, keyed by role id. insert_role and
 * create_system_roles write a role's row before its permission rows.
 */
#include "domains/roles/repository.hpp"

#include "auth/authenticate.hpp"
#include "auth/permissions.hpp"

namespace corvel::roles {
namespace {

// Ends on the organization filter so that callers can append an AND clause or an ORDER BY. The
// column order must match the indexes read_role uses. member_count is a subquery, so a role with
// no memberships gets 0.
constexpr const char* select_roles = R"sql(
  SELECT r.id, r.name, r.description, r.role_type, r.is_default, r.is_system, r.created_at,
         r.updated_at, r.version,
         (SELECT COUNT(*) FROM memberships m WHERE m.role_id = r.id) AS member_count
  FROM roles r
  WHERE r.organization_id = ?1)sql";

// Reads the columns by position, so any change to select_roles must keep this in step. The two
// flags are stored as integers, and any nonzero value counts as true. The permission lookup runs
// one more query for each row, while the outer statement is still being stepped.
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
  r.version = st.integer(8);
  r.member_count = st.integer(9);
  r.permissions = auth::role_permissions(db, r.id);
  return r;
}

}  // namespace

// Inserts each built-in role and then its permission rows. Both timestamps get now through the
// shared ?7. The result maps each role_type to its new id; if two system roles shared a role_type,
// emplace would keep the first one's id.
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

// An organization with no roles gets an empty vector. Role types other than the five named ones
// all sort after them, and then by name.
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
  // The organization filter still applies, so a valid id belonging to another organization yields
  // nullopt.
  auto st = db.prepare(std::string(select_roles) + " AND r.id = ?2");
  st.bind_all(organization_id, role_id);
  if (!st.step()) return std::nullopt;
  return read_role(db, st);
}

// Both sides are trimmed and lowercased, so " Sales " and "sales" count as the same name. When
// renaming, pass the role's own id as except_id so its current name is not counted.
bool name_taken(db::connection& db, const std::string& organization_id, const std::string& name,
                const std::string& except_id) {
  auto st = db.prepare(
      "SELECT 1 FROM roles WHERE organization_id = ?1 AND lower(trim(name)) = lower(trim(?2)) "
      "AND id <> ?3");
  st.bind_all(organization_id, name, except_id);
  return st.step();
}

// Custom roles are always stored as neither system nor default. created_at fills both timestamps.
// The permissions are written after the row.
void insert_role(db::connection& db, const std::string& organization_id, const role& r) {
  db.prepare(R"sql(
      INSERT INTO roles (id, organization_id, name, description, role_type, is_system,
                         is_default, created_at, updated_at)
      VALUES (?1, ?2, ?3, ?4, ?5, 0, 0, ?6, ?6))sql")
      .bind_all(r.id, organization_id, r.name, r.description, r.role_type, r.created_at)
      .run();
  set_permissions(db, r.id, r.permissions);
}

void save_role(db::connection& db, const std::string& organization_id, const role& r) {
  // Changes only the name, the description and updated_at; permissions are changed through
  // set_permissions. The version is incremented but not compared. If no row matches, nothing
  // changes and no error is raised.
  db.prepare(R"sql(
      UPDATE roles SET name = ?3, description = ?4, updated_at = ?5, version = version + 1
      WHERE organization_id = ?1 AND id = ?2)sql")
      .bind_all(organization_id, r.id, r.name, r.description, r.updated_at)
      .run();
}

// Replaces the whole set: it deletes every existing key, then inserts. INSERT OR IGNORE folds
// duplicate keys into one row, and an empty vector leaves the role with no permissions.
void set_permissions(db::connection& db, const std::string& role_id,
                     const std::vector<std::string>& keys) {
  db.prepare("DELETE FROM role_permissions WHERE role_id = ?1").bind_all(role_id).run();
  for (const auto& key : keys)
    db.prepare("INSERT OR IGNORE INTO role_permissions (role_id, permission_key) VALUES (?1, ?2)")
        .bind_all(role_id, key)
        .run();
}

void make_default(db::connection& db, const std::string& organization_id,
                  const std::string& role_id, const std::string& now) {
  // Roles that are cleared here keep their version and updated_at. If role_id matches no role of
  // the organization, this still clears every other role, and the organization is left with no
  // default.
  db.prepare(
        "UPDATE roles SET is_default = 0 WHERE organization_id = ?1 AND id <> ?2 AND is_default")
      .bind_all(organization_id, role_id)
      .run();
  // NOT is_default means that making an already default role default again changes neither its
  // version nor updated_at.
  db.prepare(
        "UPDATE roles SET is_default = 1, updated_at = ?3, version = version + 1 "
        "WHERE organization_id = ?1 AND id = ?2 AND NOT is_default")
      .bind_all(organization_id, role_id, now)
      .run();
}

std::int64_t pending_invitations_for(db::connection& db, const std::string& role_id) {
  auto st =
      db.prepare("SELECT COUNT(*) FROM invitations WHERE role_id = ?1 AND status = 'pending'");
  st.bind_all(role_id);
  // COUNT always returns one row, so the result of step is not checked. The count is keyed by role
  // id alone.
  st.step();
  return st.integer(0);
}

void delete_role(db::connection& db, const std::string& organization_id,
                 const std::string& role_id) {
  // Checks no members and no pending invitations; those come from holders and
  // pending_invitations_for.
  db.prepare("DELETE FROM roles WHERE organization_id = ?1 AND id = ?2")
      .bind_all(organization_id, role_id)
      .run();
}

std::vector<std::string> holders(db::connection& db, const std::string& role_id) {
  // Returns the holders in no set order and does not filter by organization.
  auto st = db.prepare("SELECT user_id FROM memberships WHERE role_id = ?1");
  st.bind_all(role_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.text(0));
  return out;
}

}  // namespace corvel::roles
