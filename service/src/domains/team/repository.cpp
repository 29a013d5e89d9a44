/*
 * Reads and writes the members of one organization through prepared SQL on a db::connection. One
 * shared query joins membership, user and role, and adds the newest refresh-token time and counts
 * of open conversations, tickets and tasks. read_member maps that query's 24 columns by position,
 * so the select list and read_member must change together. The writers (save_member, end_sign_ins,
 * transfer_open_work) open no transaction of their own; the route handlers call them inside
 * audit::in_transaction.
 */
#include "domains/team/repository.hpp"

#include <string>
#include <string_view>

#include "domains/tickets/repository.hpp"
#include "util/ids.hpp"

namespace corvel::team {
namespace {

// The counts are of open work only: what a transfer would move.
constexpr const char* select_members = R"sql(
  SELECT m.id, m.organization_id, u.id, u.first_name, u.last_name, u.display_name, u.email,
         r.id, r.name, r.role_type, m.status, m.joined_at, m.phone, m.department, m.job_title,
         m.timezone, m.language, m.updated_at, m.deactivated_at, m.version,
         (SELECT MAX(t.issued_at) FROM refresh_tokens t JOIN sign_ins s ON s.id = t.sign_in_id
          WHERE s.membership_id = m.id),
         (SELECT COUNT(*) FROM conversations c
          WHERE c.organization_id = m.organization_id AND c.assigned_membership_id = m.id
            AND c.status IN ('open', 'pending')),
         (SELECT COUNT(*) FROM tickets k
          WHERE k.organization_id = m.organization_id AND k.assigned_membership_id = m.id
            AND k.status NOT IN ('resolved', 'closed')),
         (SELECT COUNT(*) FROM tasks a
          WHERE a.organization_id = m.organization_id AND a.assigned_membership_id = m.id
            AND a.status NOT IN ('completed', 'cancelled'))
  FROM memberships m
  JOIN users u ON u.id = m.user_id
  JOIN roles r ON r.id = m.role_id
  WHERE m.organization_id = ?1)sql";

// Columns are read by position in select_members' order. Column 20 is null when the membership has
// no refresh token, and then last_active_at stays empty. Columns 21 to 23 are COUNT results and
// are never null.
member read_member(const db::statement& st) {
  member m;
  m.membership_id = st.text(0);
  m.organization_id = st.text(1);
  m.user_id = st.text(2);
  m.first_name = st.text(3);
  m.last_name = st.text(4);
  m.display_name = st.text(5);
  m.email = st.text(6);
  m.role_id = st.text(7);
  m.role_name = st.text(8);
  m.role_type = st.text(9);
  m.status = st.text(10);
  m.joined_at = st.text(11);
  m.phone = st.text(12);
  m.department = st.text(13);
  m.job_title = st.text(14);
  m.timezone = st.text(15);
  m.language = st.text(16);
  m.updated_at = st.text(17);
  // Null until the member is deactivated, so it is read as an optional.
  m.deactivated_at = st.optional_text(18);
  m.version = st.integer(19);
  if (!st.is_null(20)) m.last_active_at = st.integer(20);
  m.assigned_conversation_count = st.integer(21);
  m.open_ticket_count = st.integer(22);
  m.open_task_count = st.integer(23);
  return m;
}

// The member query with its tail. Built into reserved space: GCC 12 misreads a temporary
// string grown by operator+ as overflowing its inline buffer (-Warray-bounds).
std::string members_where(std::string_view tail) {
  // The tail goes after "WHERE m.organization_id = ?1", so it must start with a space and hold
  // either more AND conditions or an ORDER BY.
  std::string sql;
  sql.reserve(std::char_traits<char>::length(select_members) + tail.size());
  sql += select_members;
  sql += tail;
  return sql;
}

}  // namespace

std::vector<member> list_members(db::connection& db, const std::string& organization_id) {
  // Ties on joined_at are broken by name without letter case, then by id, so the order is fixed
  // even for equal names.
  auto st = db.prepare(members_where(" ORDER BY m.joined_at, u.display_name COLLATE NOCASE, m.id"));
  st.bind_all(organization_id);
  std::vector<member> out;
  while (st.step()) out.push_back(read_member(st));
  return out;
}

std::optional<member> find_member(db::connection& db, const std::string& organization_id,
                                  const std::string& membership_id) {
  // The organization stays bound as ?1, so a membership id from another organization finds
  // nothing.
  auto st = db.prepare(members_where(" AND m.id = ?2"));
  st.bind_all(organization_id, membership_id);
  if (!st.step()) return std::nullopt;
  return read_member(st);
}

std::optional<std::string> membership_with_email(db::connection& db,
                                                 const std::string& organization_id,
                                                 const std::string& email) {
  // Both sides are lowered, so the case of the stored address does not matter. Status is not
  // filtered, so suspended and deactivated members match too.
  auto st = db.prepare(
      "SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id "
      "WHERE m.organization_id = ?1 AND lower(u.email) = lower(?2)");
  st.bind_all(organization_id, email);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

void save_member(db::connection& db, const member& m) {
  // Organization and id together pick the row, so a member of another organization is never
  // written. The version is incremented in SQL and not taken from m. After the call m.version is
  // stale, which is why callers reread the member. Email and joined_at are not written here.
  db.prepare(R"sql(
      UPDATE memberships SET role_id = ?3, status = ?4, phone = ?5, department = ?6,
             job_title = ?7, timezone = ?8, language = ?9, updated_at = ?10,
             deactivated_at = ?11, version = version + 1
      WHERE organization_id = ?1 AND id = ?2)sql")
      .bind_all(m.organization_id, m.membership_id, m.role_id, m.status, m.phone, m.department,
                m.job_title, m.timezone, m.language, m.updated_at, m.deactivated_at)
      .run();
  // The names live on the users row. The row is written only when a name differs, so an unchanged
  // profile leaves users untouched.
  db.prepare(
        "UPDATE users SET first_name = ?2, last_name = ?3, display_name = ?4 WHERE id = ?1 AND "
        "(first_name <> ?2 OR last_name <> ?3 OR display_name <> ?4)")
      .bind_all(m.user_id, m.first_name, m.last_name, m.display_name)
      .run();
}

// Suspended and deactivated owners are not counted. change_role uses this to refuse demoting the
// last active owner.
std::int64_t active_owner_count(db::connection& db, const std::string& organization_id) {
  auto st = db.prepare(
      "SELECT COUNT(*) FROM memberships m JOIN roles r ON r.id = m.role_id "
      "WHERE m.organization_id = ?1 AND m.status = 'active' AND r.role_type = 'owner'");
  st.bind_all(organization_id);
  // COUNT(*) always yields one row, so the result of step is not checked.
  st.step();
  return st.integer(0);
}

void end_sign_ins(db::connection& db, const std::string& membership_id, const std::string& reason,
                  std::int64_t now) {
  // The access tokens stay until they expire, refused by the membership's status: their
  // holder then hears why (suspended, deactivated) instead of "Invalid token".
  db.prepare(
        "UPDATE sign_ins SET revoked_at = ?2, revoke_reason = ?3 "
        "WHERE membership_id = ?1 AND revoked_at IS NULL")
      .bind_all(membership_id, now, reason)
      .run();
}

moved transfer_open_work(db::connection& db, const std::string& organization_id,
                         const std::string& source_id, const member& target,
                         const std::string& actor_user_id, const std::string& now) {
  moved out;
  // This uses the same status filter as the conversation count in select_members. The number moved
  // therefore matches the count a reader saw in the same transaction.
  db.prepare(R"sql(
      UPDATE conversations SET assigned_membership_id = ?3, updated_at = ?4
      WHERE organization_id = ?1 AND assigned_membership_id = ?2
        AND status IN ('open', 'pending'))sql")
      .bind_all(organization_id, source_id, target.membership_id, now)
      .run();
  // changes() reports only the last statement, so it must be read before any other write runs.
  out.conversations = db.changes();

  // Tickets are moved one by one, not in bulk, because each one also gets its own timeline event.
  // The ids are gathered in a closed scope, so the select ends before any ticket is written.
  std::vector<std::string> tickets;
  {
    auto st = db.prepare(R"sql(
        SELECT id FROM tickets WHERE organization_id = ?1 AND assigned_membership_id = ?2
          AND status NOT IN ('resolved', 'closed'))sql");
    st.bind_all(organization_id, source_id);
    while (st.step()) tickets.push_back(st.text(0));
  }
  for (const auto& id : tickets) {
    db.prepare("UPDATE tickets SET assigned_membership_id = ?2, updated_at = ?3 WHERE id = ?1")
        .bind_all(id, target.membership_id, now)
        .run();
    // The event gets a fresh random id, kind "assigned", a text naming the target, the acting user
    // and the same time stamp as the update.
    tickets::add_event(
        db, id,
        {ids::random_id(), "assigned", "Assigned to " + target.display_name, actor_user_id, now});
  }
  // The count is the number of tickets found, since each was updated by its own statement.
  out.tickets = static_cast<std::int64_t>(tickets.size());

  db.prepare(R"sql(
      UPDATE tasks SET assigned_membership_id = ?3, updated_at = ?4
      WHERE organization_id = ?1 AND assigned_membership_id = ?2
        AND status NOT IN ('completed', 'cancelled'))sql")
      .bind_all(organization_id, source_id, target.membership_id, now)
      .run();
  out.tasks = db.changes();
  return out;
}

}  // namespace corvel::team
