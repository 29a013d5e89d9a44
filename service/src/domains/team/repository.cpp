#include "domains/team/repository.hpp"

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

}  // namespace

std::vector<member> list_members(db::connection& db, const std::string& organization_id) {
  auto st = db.prepare(std::string(select_members) +
                       " ORDER BY m.joined_at, u.display_name COLLATE NOCASE, m.id");
  st.bind_all(organization_id);
  std::vector<member> out;
  while (st.step()) out.push_back(read_member(st));
  return out;
}

std::optional<member> find_member(db::connection& db, const std::string& organization_id,
                                  const std::string& membership_id) {
  auto st = db.prepare(std::string(select_members) + " AND m.id = ?2");
  st.bind_all(organization_id, membership_id);
  if (!st.step()) return std::nullopt;
  return read_member(st);
}

}  // namespace corvel::team
