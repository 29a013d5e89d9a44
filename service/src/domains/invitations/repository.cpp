/*
 * Reads and writes invitation rows through prepared SQLite statements. Every read shares one
 * SELECT, which joins the organization and left-joins the role and the inviter, so a missing role
 * or user still yields a row with empty names. `read` maps its 17 columns by position, so the
 * select and `read` must change together. Each query appends its own WHERE and ORDER BY through
 * `with_tail`. Writes take the token's hash and never the token; `insert` starts a row as pending,
 * `renew` puts it back to pending with a new hash and expiry, and `mark` closes it.
 */
#include "domains/invitations/repository.hpp"

#include <string_view>

namespace corvel::invitations {
namespace {

// COALESCE turns a missing role or inviter into an empty name. Every query here carries
// organization name and slug, since all of them use this select.
constexpr const char* select_invitations = R"sql(
  SELECT i.id, i.organization_id, i.email, i.role_id, COALESCE(r.name, ''), i.department,
         i.message, i.status, i.invited_by_user_id, COALESCE(u.display_name, ''), i.created_at,
         i.expires_at, i.accepted_at, i.cancelled_at, i.updated_at, o.name, o.slug
  FROM invitations i
  JOIN organizations o ON o.id = i.organization_id
  LEFT JOIN roles r ON r.id = i.role_id
  LEFT JOIN users u ON u.id = i.invited_by_user_id)sql";

// Column indexes follow the select above one for one. `expires_at` is the only time read as an
// integer (seconds); the other times stay text.
invitation read(const db::statement& st) {
  invitation inv;
  inv.id = st.text(0);
  inv.organization_id = st.text(1);
  inv.email = st.text(2);
  inv.role_id = st.optional_text(3);
  inv.role_name = st.text(4);
  inv.department = st.text(5);
  inv.message = st.optional_text(6);
  inv.status = st.text(7);
  inv.invited_by_user_id = st.optional_text(8);
  inv.invited_by_name = st.text(9);
  inv.created_at = st.text(10);
  inv.expires_at = st.integer(11);
  inv.accepted_at = st.optional_text(12);
  inv.cancelled_at = st.optional_text(13);
  inv.updated_at = st.text(14);
  inv.organization_name = st.text(15);
  inv.organization_slug = st.text(16);
  return inv;
}

// The length comes from `char_traits` because the select is a plain `const char*`. Reserving the
// sum up front builds the string in one allocation.
std::string with_tail(std::string_view tail) {
  std::string sql;
  sql.reserve(std::char_traits<char>::length(select_invitations) + tail.size());
  sql += select_invitations;
  sql += tail;
  return sql;
}

}  // namespace

// The id breaks ties between invitations created at the same instant, so the order is stable
// across calls.
std::vector<invitation> list(db::connection& db, const std::string& organization_id) {
  auto st =
      db.prepare(with_tail(" WHERE i.organization_id = ?1 ORDER BY i.created_at DESC, i.id DESC"));
  st.bind_all(organization_id);
  std::vector<invitation> out;
  while (st.step()) out.push_back(read(st));
  return out;
}

// Scoped to the organization, so an id from another organization finds nothing.
std::optional<invitation> find(db::connection& db, const std::string& organization_id,
                               const std::string& id) {
  auto st = db.prepare(with_tail(" WHERE i.organization_id = ?1 AND i.id = ?2"));
  st.bind_all(organization_id, id);
  if (!st.step()) return std::nullopt;
  return read(st);
}

// Not scoped to an organization: the hash alone picks the row, and the organization comes back
// through the join.
std::optional<invitation> find_by_token_hash(db::connection& db, const std::string& token_hash) {
  auto st = db.prepare(with_tail(" WHERE i.token_hash = ?1"));
  st.bind_all(token_hash);
  if (!st.step()) return std::nullopt;
  return read(st);
}

// `expires_at > now` makes a pending invitation past its time stop blocking a new one, the same
// line that `state()` draws. Resend passes its own id as except_id so the invitation being resent
// does not count against itself.
bool pending_for_email(db::connection& db, const std::string& organization_id,
                       const std::string& email, std::int64_t now, const std::string& except_id) {
  auto st = db.prepare(
      "SELECT 1 FROM invitations WHERE organization_id = ?1 AND email = ?2 "
      "AND status = 'pending' AND expires_at > ?3 AND id <> ?4");
  st.bind_all(organization_id, email, now, except_id);
  return st.step();
}

// `?9` appears twice, so `updated_at` starts equal to `created_at`, and status is always written
// as pending.
void insert(db::connection& db, const invitation& inv, const std::string& token_hash) {
  db.prepare(R"sql(
      INSERT INTO invitations (id, organization_id, email, role_id, department, message, status,
                               token_hash, invited_by_user_id, created_at, expires_at, updated_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'pending', ?7, ?8, ?9, ?10, ?9))sql")
      .bind_all(inv.id, inv.organization_id, inv.email, inv.role_id, inv.department, inv.message,
                token_hash, inv.invited_by_user_id, inv.created_at, inv.expires_at)
      .run();
}

// Status goes back to pending; `accepted_at` and `cancelled_at` are left as they were.
void renew(db::connection& db, const std::string& id, const std::string& token_hash,
           std::int64_t expires_at, const std::string& now) {
  db.prepare(
        "UPDATE invitations SET token_hash = ?2, expires_at = ?3, status = 'pending', "
        "updated_at = ?4 WHERE id = ?1")
      .bind_all(id, token_hash, expires_at, now)
      .run();
}

// The column name comes from two fixed strings, and the status itself is bound. For example,
// `mark(db, id, "accepted", t)` sets status, `updated_at` and `accepted_at` all to t through `?3`;
// any other status writes `cancelled_at` instead.
void mark(db::connection& db, const std::string& id, const std::string& status,
          const std::string& now) {
  db.prepare(std::string("UPDATE invitations SET status = ?2, updated_at = ?3, ") +
             (status == "accepted" ? "accepted_at" : "cancelled_at") + " = ?3 WHERE id = ?1")
      .bind_all(id, status, now)
      .run();
}

}  // namespace corvel::invitations
