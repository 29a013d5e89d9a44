#pragma once
// Accounts, sign-ins and their tokens.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::accounts {

struct account {
  std::string id;
  std::optional<std::string> password_hash;
  std::string display_name;
};

struct membership {
  std::string id;
  std::string organization_id;
  std::string organization_slug;
  std::string status;
};

struct issued {
  std::string sign_in_id;
  std::string access_token;
  std::string refresh_token;
  std::int64_t access_expires_in;
  std::int64_t refresh_expires_at;
};

struct token_lifetimes {
  std::int64_t access;
  std::int64_t refresh;
};

// Creating the records of an organization and its people (registration, demo seed).
void insert_organization(db::connection& db, const std::string& id, const std::string& name,
                         const std::string& slug, const std::string& created_at);
void insert_user(db::connection& db, const std::string& id, const std::string& email,
                 const std::string& first_name, const std::string& last_name,
                 const std::optional<std::string>& password_hash, const std::string& created_at);
void insert_membership(db::connection& db, const std::string& id,
                       const std::string& organization_id, const std::string& user_id,
                       const std::string& role_id, const std::string& status,
                       const std::string& joined_at);
bool slug_taken(db::connection& db, const std::string& slug);
bool email_taken(db::connection& db, const std::string& email);

std::optional<account> find_account(db::connection& db, const std::string& email);
std::vector<membership> memberships_of(db::connection& db, const std::string& user_id);

// A new sign-in with its first access and refresh tokens.
issued start_sign_in(db::connection& db, const std::string& membership_id,
                     const std::string& user_id, bool remember_me, std::int64_t now,
                     const token_lifetimes& lifetimes);

// What a presented refresh token turned out to be.
struct refresh_lookup {
  std::string sign_in_id;
  std::string user_id;
  std::string display_name;
  std::string membership_id;
  std::string organization_id;
  std::string membership_status;
  bool remember_me = false;
  bool revoked = false;  // the sign-in was ended
  bool rotated = false;  // this token was already exchanged once
  std::int64_t expires_at = 0;
};
std::optional<refresh_lookup> find_refresh_token(db::connection& db, const std::string& token);

// Exchanges the refresh token for a new pair within the same sign-in.
issued rotate(db::connection& db, const std::string& old_token, const refresh_lookup& found,
              std::int64_t now, const token_lifetimes& lifetimes);

// The sign-in an access token belongs to, expired or not (for signing out).
struct sign_in_ref {
  std::string id;
  std::string user_id;
  bool revoked = false;
  std::string display_name;
  std::string membership_id;
  std::string organization_id;
};
std::optional<sign_in_ref> sign_in_of_access_token(db::connection& db, const std::string& token);

void revoke_sign_in(db::connection& db, const std::string& sign_in_id, const std::string& reason,
                    std::int64_t now);
// Returns how many sign-ins were still open.
std::int64_t revoke_all_sign_ins(db::connection& db, const std::string& user_id,
                                 const std::string& reason, std::int64_t now);
// The same for every sign-in of the account but the one to keep.
std::int64_t revoke_other_sign_ins(db::connection& db, const std::string& user_id,
                                   const std::string& keep_sign_in_id, const std::string& reason,
                                   std::int64_t now);

}  // namespace corvel::accounts
