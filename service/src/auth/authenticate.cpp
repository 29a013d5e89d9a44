/*
 * Turns an Authorization header into a resolved caller. bearer_token extracts the token, and
 * authenticate looks up its hash in one query that joins the token, sign-in, membership,
 * organisation, user and role. role_permissions then loads the role's keys in catalogue order.
 * Refusals come back as http::problem values, and the checks run in a fixed order so the first one
 * that fails decides the response.
 */
#include "auth/authenticate.hpp"

#include <algorithm>

#include "auth/permissions.hpp"
#include "auth/tokens.hpp"

namespace corvel::auth {

// Matches the scheme case-insensitively, needs at least one character after "bearer ", then trims
// spaces only: "Bearer  abc " yields "abc", while "Bearer " or "Basic abc" yield empty.
std::string bearer_token(std::string_view header) {
  constexpr std::string_view scheme = "bearer ";
  if (header.size() <= scheme.size()) return {};
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(header[i]))) != scheme[i])
      return {};
  auto token = header.substr(scheme.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  return std::string(token);
}

// Any other status, including an unknown one, counts as active and yields empty.
std::string inactive_member_detail(std::string_view status) {
  if (status == "suspended") return "This account is suspended. Contact your administrator.";
  if (status == "deactivated") return "This account is deactivated. Contact your administrator.";
  if (status == "invited") return "This invitation has not been accepted yet.";
  return {};
}

std::vector<std::string> role_permissions(db::connection& db, const std::string& role_id) {
  std::vector<std::string> keys;
  auto st = db.prepare("SELECT permission_key FROM role_permissions WHERE role_id = ?1");
  st.bind_all(role_id);
  while (st.step()) keys.push_back(st.text(0));
  // Unknown keys get a position past the catalogue's end, so they sort last and alphabetically
  // among themselves.
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    const auto pa = catalogue_position(a), pb = catalogue_position(b);
    return pa != pb ? pa < pb : a < b;
  });
  return keys;
}

result<caller, http::problem> authenticate(db::connection& db, std::string_view bearer,
                                           std::int64_t now) {
  if (bearer.empty())
    return fail(http::problem{401, "Not authenticated", {{"WWW-Authenticate", "Bearer"}}});
  auto st = db.prepare(R"sql(
    SELECT t.expires_at, s.id, s.revoked_at, m.id, m.status, o.id, o.name, o.slug,
           u.id, u.email, u.first_name, u.last_name, u.display_name, r.id, r.name, r.role_type
    FROM access_tokens t
    JOIN sign_ins s ON s.id = t.sign_in_id
    JOIN memberships m ON m.id = s.membership_id
    JOIN organizations o ON o.id = m.organization_id
    JOIN users u ON u.id = m.user_id
    JOIN roles r ON r.id = m.role_id
    WHERE t.token_hash = ?1)sql");
  // The row is found by the token's hash, never by the raw token.
  st.bind_all(token_hash(bearer));
  const auto invalid = http::problem{401, "Invalid token", {{"WWW-Authenticate", "Bearer"}}};
  if (!st.step()) return fail(invalid);
  // Before the sign-in's own state: a suspension ends the sign-in too, and the person should
  // hear why rather than be sent to sign in again.
  if (auto detail = inactive_member_detail(st.text(4)); !detail.empty())
    return fail(http::problem{403, detail});
  if (!st.is_null(2)) return fail(invalid);  // signed out
  // Expiry is exclusive: a token whose expires_at equals now is already expired.
  if (st.integer(0) <= now)
    return fail(http::problem{401, "Token expired", {{"WWW-Authenticate", "Bearer"}}});
  caller c;
  c.sign_in_id = st.text(1);
  c.membership_id = st.text(3);
  c.organization_id = st.text(5);
  c.organization_name = st.text(6);
  c.organization_slug = st.text(7);
  c.user_id = st.text(8);
  c.email = st.text(9);
  c.first_name = st.text(10);
  c.last_name = st.text(11);
  c.display_name = st.text(12);
  c.role_id = st.text(13);
  c.role_name = st.text(14);
  c.role_type = st.text(15);
  // Permissions are read from the role on every call, so a change to the role applies from the
  // next request.
  c.permissions = role_permissions(db, c.role_id);
  return c;
}

}  // namespace corvel::auth
