/*
 * Reads and writes the rows behind organizations, accounts, memberships, sign-ins and their access
 * and refresh tokens, one statement or short sequence per function, on a connection the caller
 * supplies. None of these functions opens or commits a transaction; the route handlers call the
 * writing ones inside audit::in_transaction, so a sign-in and its tokens are written together. A
 * sign-in is started once, and each refresh marks the presented token rotated and issues a new
 * pair under the same sign-in id. Tokens are stored only as auth::token_hash values, so every
 * lookup hashes the presented string.
 */
#include "domains/auth/repository.hpp"

#include "auth/tokens.hpp"
#include "util/ids.hpp"

namespace corvel::accounts {

// Currency and timezone are SQL literals equal to the schema defaults, so every new organization
// starts with that pair.
void insert_organization(db::connection& db, const std::string& id, const std::string& name,
                         const std::string& slug, const std::string& created_at) {
  db.prepare(
        "INSERT INTO organizations (id, name, slug, currency, timezone, created_at) "
        "VALUES (?1, ?2, ?3, 'KES', 'Africa/Nairobi', ?4)")
      .bind_all(id, name, slug, created_at)
      .run();
}

void insert_user(db::connection& db, const std::string& id, const std::string& email,
                 const std::string& first_name, const std::string& last_name,
                 const std::optional<std::string>& password_hash, const std::string& created_at) {
  // display_name is built in SQL from the bound names: first 'Ann' and last '' give trim('Ann ') =
  // 'Ann'. A null password_hash binds as NULL, which the users table allows.
  db.prepare(
        "INSERT INTO users (id, email, first_name, last_name, display_name, password_hash, "
        "created_at) VALUES (?1, ?2, ?3, ?4, trim(?3 || ' ' || ?4), ?5, ?6)")
      .bind_all(id, email, first_name, last_name, password_hash, created_at)
      .run();
}

void insert_membership(db::connection& db, const std::string& id,
                       const std::string& organization_id, const std::string& user_id,
                       const std::string& role_id, const std::string& status,
                       const std::string& joined_at) {
  db.prepare(
        "INSERT INTO memberships (id, organization_id, user_id, role_id, status, joined_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .bind_all(id, organization_id, user_id, role_id, status, joined_at)
      .run();
}

// step() is true when a row comes back, so any organization with exactly this slug counts,
// compared case-sensitively.
bool slug_taken(db::connection& db, const std::string& slug) {
  auto st = db.prepare("SELECT 1 FROM organizations WHERE slug = ?1");
  st.bind_all(slug);
  return st.step();
}

bool email_taken(db::connection& db, const std::string& email) {
  auto st = db.prepare("SELECT 1 FROM users WHERE email = ?1");
  st.bind_all(email);
  return st.step();
}

// A NULL password_hash comes back as an empty optional; login then runs a dummy verification
// instead of a real one.
std::optional<account> find_account(db::connection& db, const std::string& email) {
  auto st = db.prepare("SELECT id, password_hash, display_name FROM users WHERE email = ?1");
  st.bind_all(email);
  if (!st.step()) return std::nullopt;
  return account{st.text(0), st.optional_text(1), st.text(2)};
}

// Oldest first by joined_at; choose_membership either takes the sole entry or searches this list
// by slug.
std::vector<membership> memberships_of(db::connection& db, const std::string& user_id) {
  auto st = db.prepare(R"sql(
    SELECT m.id, o.id, o.slug, m.status
    FROM memberships m JOIN organizations o ON o.id = m.organization_id
    WHERE m.user_id = ?1 ORDER BY m.joined_at)sql");
  st.bind_all(user_id);
  std::vector<membership> out;
  while (st.step()) out.push_back({st.text(0), st.text(1), st.text(2), st.text(3)});
  return out;
}

namespace {

// Stores only the hashes of the two new tokens. The access row expires at now + access, while the
// returned access_expires_in is the relative lifetime; the refresh expiry is returned as an
// absolute time. Example: now 1000, access 900, refresh 3600 give a row expiring at 1900,
// expires_in 900 and refresh_expires_at 4600.
issued issue_tokens(db::connection& db, const std::string& sign_in_id, std::int64_t now,
                    const token_lifetimes& lifetimes) {
  issued out;
  out.sign_in_id = sign_in_id;
  out.access_token = auth::new_token();
  out.refresh_token = auth::new_token();
  out.access_expires_in = lifetimes.access;
  out.refresh_expires_at = now + lifetimes.refresh;
  db.prepare("INSERT INTO access_tokens (token_hash, sign_in_id, expires_at) VALUES (?1, ?2, ?3)")
      .bind_all(auth::token_hash(out.access_token), sign_in_id, now + lifetimes.access)
      .run();
  db.prepare(
        "INSERT INTO refresh_tokens (token_hash, sign_in_id, issued_at, expires_at) "
        "VALUES (?1, ?2, ?3, ?4)")
      .bind_all(auth::token_hash(out.refresh_token), sign_in_id, now, out.refresh_expires_at)
      .run();
  return out;
}

}  // namespace

issued start_sign_in(db::connection& db, const std::string& membership_id,
                     const std::string& user_id, bool remember_me, std::int64_t now,
                     const token_lifetimes& lifetimes) {
  // Expired access tokens are kept a day so a late caller hears "Token expired", then go.
  db.prepare("DELETE FROM access_tokens WHERE expires_at < ?1").bind_all(now - 86400).run();
  // The sign_ins row must exist before issue_tokens inserts token rows pointing at its id.
  // remember_me is stored so every later refresh reuses the same refresh lifetime.
  const std::string id = ids::random_id();
  db.prepare(
        "INSERT INTO sign_ins (id, membership_id, user_id, remember_me, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5)")
      .bind_all(id, membership_id, user_id, remember_me, now)
      .run();
  return issue_tokens(db, id, now, lifetimes);
}

// Returns the row whatever its state: revoked, rotated or expired tokens come back with flags set
// and the caller picks the refusal. nullopt means no hash matched, or the sign-in, membership or
// user row is gone.
std::optional<refresh_lookup> find_refresh_token(db::connection& db, const std::string& token) {
  auto st = db.prepare(R"sql(
    SELECT s.id, s.user_id, m.status, s.remember_me, s.revoked_at, t.rotated_at, t.expires_at,
           u.display_name, m.id, m.organization_id
    FROM refresh_tokens t
    JOIN sign_ins s ON s.id = t.sign_in_id
    JOIN memberships m ON m.id = s.membership_id
    JOIN users u ON u.id = s.user_id
    WHERE t.token_hash = ?1)sql");
  st.bind_all(auth::token_hash(token));
  if (!st.step()) return std::nullopt;
  refresh_lookup r;
  r.sign_in_id = st.text(0);
  r.user_id = st.text(1);
  r.membership_status = st.text(2);
  r.remember_me = st.integer(3) != 0;
  r.revoked = !st.is_null(4);
  r.rotated = !st.is_null(5);
  r.expires_at = st.integer(6);
  r.display_name = st.text(7);
  r.membership_id = st.text(8);
  r.organization_id = st.text(9);
  return r;
}

issued rotate(db::connection& db, const std::string& old_token, const refresh_lookup& found,
              std::int64_t now, const token_lifetimes& lifetimes) {
  // The rotated_at IS NULL guard makes this a compare-and-set: of two requests racing with one
  // token, only one changes a row.
  db.prepare(
        "UPDATE refresh_tokens SET rotated_at = ?2 WHERE token_hash = ?1 AND rotated_at IS NULL")
      .bind_all(auth::token_hash(old_token), now)
      .run();
  // Zero changed rows means the token was rotated after find_refresh_token read it; throwing stops
  // a second pair being issued from it.
  if (db.changes() != 1) throw db::error(SQLITE_BUSY, "refresh token rotated concurrently");
  return issue_tokens(db, found.sign_in_id, now, lifetimes);
}

// No expiry test here, so an expired access token still names its sign-in until start_sign_in's
// sweep deletes it a day later.
std::optional<sign_in_ref> sign_in_of_access_token(db::connection& db, const std::string& token) {
  auto st = db.prepare(R"sql(
    SELECT s.id, s.user_id, s.revoked_at, u.display_name, m.id, m.organization_id
    FROM access_tokens t
    JOIN sign_ins s ON s.id = t.sign_in_id
    JOIN memberships m ON m.id = s.membership_id
    JOIN users u ON u.id = s.user_id
    WHERE t.token_hash = ?1)sql");
  st.bind_all(auth::token_hash(token));
  if (!st.step()) return std::nullopt;
  return sign_in_ref{st.text(0), st.text(1), !st.is_null(2), st.text(3), st.text(4), st.text(5)};
}

void revoke_sign_in(db::connection& db, const std::string& sign_in_id, const std::string& reason,
                    std::int64_t now) {
  // The revoked_at IS NULL guard keeps the first revocation time and reason. Refresh tokens stay,
  // so a later refresh finds the sign-in revoked.
  db.prepare(
        "UPDATE sign_ins SET revoked_at = ?2, revoke_reason = ?3 "
        "WHERE id = ?1 AND revoked_at IS NULL")
      .bind_all(sign_in_id, now, reason)
      .run();
  db.prepare("DELETE FROM access_tokens WHERE sign_in_id = ?1").bind_all(sign_in_id).run();
}

std::int64_t revoke_all_sign_ins(db::connection& db, const std::string& user_id,
                                 const std::string& reason, std::int64_t now) {
  db.prepare(
        "UPDATE sign_ins SET revoked_at = ?2, revoke_reason = ?3 "
        "WHERE user_id = ?1 AND revoked_at IS NULL")
      .bind_all(user_id, now, reason)
      .run();
  // Read before the DELETE, which would otherwise replace the count with its own.
  const auto count = db.changes();
  // Covers every sign-in of the user, including ones revoked earlier.
  db.prepare(
        "DELETE FROM access_tokens WHERE sign_in_id IN (SELECT id FROM sign_ins WHERE user_id = "
        "?1)")
      .bind_all(user_id)
      .run();
  return count;
}

std::int64_t revoke_other_sign_ins(db::connection& db, const std::string& user_id,
                                   const std::string& keep_sign_in_id, const std::string& reason,
                                   std::int64_t now) {
  // Here ?3 and ?4 are the time and reason, after the user and the sign-in to keep.
  db.prepare(
        "UPDATE sign_ins SET revoked_at = ?3, revoke_reason = ?4 "
        "WHERE user_id = ?1 AND id <> ?2 AND revoked_at IS NULL")
      .bind_all(user_id, keep_sign_in_id, now, reason)
      .run();
  const auto count = db.changes();
  db.prepare(
        "DELETE FROM access_tokens WHERE sign_in_id IN "
        "(SELECT id FROM sign_ins WHERE user_id = ?1 AND id <> ?2)")
      .bind_all(user_id, keep_sign_in_id)
      .run();
  return count;
}

}  // namespace corvel::accounts
