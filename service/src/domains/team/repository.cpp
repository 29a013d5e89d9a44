#include "domains/team/repository.hpp"

#include <string>
#include <string_view>

namespace corvel::team {
namespace {

constexpr const char* select_members = R"sql(
  SELECT m.id, u.id, u.first_name, u.last_name, u.display_name, u.email, r.id, r.name,
         r.role_type, m.status, m.joined_at
  FROM memberships m
  JOIN users u ON u.id = m.user_id
  JOIN roles r ON r.id = m.role_id
  WHERE m.organization_id = ?1)sql";

member read_member(const db::statement& st) {
  return {st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5),
          st.text(6), st.text(7), st.text(8), st.text(9), st.text(10)};
}

// The member query with its tail. Built into reserved space: GCC 12 misreads a temporary
// string grown by operator+ as overflowing its inline buffer (-Warray-bounds).
std::string members_where(std::string_view tail) {
  std::string sql;
  sql.reserve(std::char_traits<char>::length(select_members) + tail.size());
  sql += select_members;
  sql += tail;
  return sql;
}

}  // namespace

std::vector<member> list_members(db::connection& db, const std::string& organization_id) {
  auto st = db.prepare(members_where(" ORDER BY m.joined_at, u.display_name COLLATE NOCASE, m.id"));
  st.bind_all(organization_id);
  std::vector<member> out;
  while (st.step()) out.push_back(read_member(st));
  return out;
}

std::optional<member> find_member(db::connection& db, const std::string& organization_id,
                                  const std::string& membership_id) {
  auto st = db.prepare(members_where(" AND m.id = ?2"));
  st.bind_all(organization_id, membership_id);
  if (!st.step()) return std::nullopt;
  return read_member(st);
}

}  // namespace corvel::team
