/*
 * Helpers the HTTP tests share. call maps a method name onto the test service's client, adding a
 * bearer token and a JSON body. expect wraps call with a status check and a parsed answer, and
 * audit_of filters expect's answer. demo_organization_id, membership_of and member_with go to the
 * service's database directly: they read ids, or insert a role, a user and a membership in one
 * transaction before signing the new member in. encoded and catalogue_keys build query values and
 * the full permission list.
 */
#include "support/calls.hpp"

#include "auth/passwords.hpp"
#include "auth/permissions.hpp"
#include "domains/auth/repository.hpp"
#include "util/ids.hpp"

namespace corvel::testing {

// Any method other than GET, PATCH, PUT or DELETE is sent as POST. An empty token sends no
// Authorization header, so unauthenticated calls use the same helper. A null body is sent as empty
// text.
httplib::Result call(const test_service& t, const std::string& method, const std::string& path,
                     const std::string& token, const json& body) {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  const std::string text = body.is_null() ? "" : body.dump();
  auto c = t.client();
  if (method == "GET") return c.Get(path, headers);
  if (method == "PATCH") return c.Patch(path, headers, text, "application/json");
  if (method == "PUT") return c.Put(path, headers, text, "application/json");
  if (method == "DELETE") return c.Delete(path, headers, text, "application/json");
  return c.Post(path, headers, text, "application/json");
}

// Neither a missing answer nor a wrong status stops the test. No answer returns an empty json; a
// wrong status is recorded and the body is still parsed and returned.
json expect(const test_service& t, int status, const std::string& method, const std::string& path,
            const std::string& token, const json& body) {
  auto res = call(t, method, path, token, body);
  if (!res) {
    ADD_FAILURE() << method << ' ' << path << ": no answer";
    return {};
  }
  EXPECT_EQ(res->status, status) << method << ' ' << path << " → " << res->body;
  return body_of(res);
}

other_organization register_other(test_service& t) {
  auto res = t.post_json("/api/v1/auth/register", {{"organization_name", "Pwani Crafts"},
                                                   {"organization_slug", "pwani-crafts"},
                                                   {"first_name", "Zawadi"},
                                                   {"last_name", "Bakari"},
                                                   {"email", "zawadi@pwanicrafts.co.ke"},
                                                   {"password", "safari-njema-9"}});
  // Only 201 counts as success; any other outcome returns empty strings for both fields.
  if (!res || res->status != 201) {
    ADD_FAILURE() << "registration failed: " << (res ? res->body : "no answer");
    return {};
  }
  auto body = body_of(res);
  return {body["organization_id"], body["access_token"]};
}

std::string demo_organization_id(test_service& t) {
  auto db = t.app().db.acquire();
  // The step result is not checked, so this relies on the demo seed having created the
  // 'savanna-home' organization.
  auto st = db->prepare("SELECT id FROM organizations WHERE slug = 'savanna-home'");
  st.step();
  return st.text(0);
}

std::vector<json> audit_of(const test_service& t, const std::string& token,
                           const std::string& action) {
  std::vector<json> found;
  // When the call gives no answer, expect returns a null json, and iterating a null json visits
  // nothing, so the result is then empty.
  for (const auto& e : expect(t, 200, "GET", "/api/v1/audit", token))
    if (e["action"] == action) found.push_back(e);
  return found;
}

std::string membership_of(test_service& t, const std::string& email) {
  auto db = t.app().db.acquire();
  auto st = db->prepare(
      "SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.email = ?1");
  st.bind_all(email);
  // An email with no membership gives an empty string; with several memberships only the first row
  // returned is used.
  return st.step() ? st.text(0) : std::string();
}

signed_in member_with(test_service& t, const std::vector<std::string>& keys,
                      const std::string& email) {
  // Read before the transaction, through its own pooled connection that is released when
  // demo_organization_id returns.
  const auto organization_id = demo_organization_id(t);
  {
    auto db = t.app().db.acquire();
    // If any insert throws, commit is never reached and nothing of the role, user or membership
    // remains.
    db::transaction tx(*db);
    // A fresh random id per call, and a role name that includes the email, give each member its
    // own role.
    const auto role_id = ids::random_id();
    db->prepare(
          "INSERT INTO roles (id, organization_id, name, description, role_type, created_at, "
          "updated_at) VALUES (?1, ?2, ?3, '', 'custom', '2026-01-01T00:00:00Z', "
          "'2026-01-01T00:00:00Z')")
        .bind_all(role_id, organization_id, "Custom " + email)
        .run();
    // The role holds exactly the given keys; an empty list gives a role with no permissions.
    for (const auto& key : keys)
      db->prepare("INSERT INTO role_permissions (role_id, permission_key) VALUES (?1, ?2)")
          .bind_all(role_id, key)
          .run();
    const auto user_id = ids::random_id();
    // The member's password is demo_password, hashed at the lowest cost.
    accounts::insert_user(*db, user_id, email, "Test", "Member",
                          auth::hash_password(demo_password, auth::hash_cost::minimum),
                          "2026-01-01T00:00:00Z");
    accounts::insert_membership(*db, ids::random_id(), organization_id, user_id, role_id, "active",
                                "2026-01-01T00:00:00Z");
    tx.commit();
  }
  // The inner block has closed by now, so the transaction is committed and the connection released
  // before signing in over HTTP.
  return t.sign_in(email);
}

void forget_statistics(db::connection& db) {
  // Emptied, then read again: the planner keeps what it loaded until told to reload.
  db.exec("DELETE FROM sqlite_stat1; ANALYZE sqlite_schema;");
}

// Letters, digits, '-', '_' and '.' pass through unchanged. Every other byte becomes '%' and two
// uppercase hex digits, high half first. A space (0x20) gives "%20"; 'é' as UTF-8 (C3 A9) gives
// "%C3%A9".
std::string encoded(const std::string& text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // Reading bytes as unsigned char keeps c >> 4 within 0..15 for bytes at or above 0x80.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0x0f]);
    }
  }
  return out;
}

std::vector<std::string> catalogue_keys() {
  std::vector<std::string> keys;
  for (const auto& p : auth::catalogue()) keys.emplace_back(p.key);
  return keys;
}

}  // namespace corvel::testing
