#pragma once
// Invitations of one organization. The link's token is never held here, only its hash.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::invitations {

struct invitation {
  std::string id;
  std::string organization_id;
  std::string email;
  std::optional<std::string> role_id;  // null when the role was deleted since
  std::string role_name;
  std::string department;
  std::optional<std::string> message;
  std::string status;  // as stored: pending, accepted, cancelled
  std::optional<std::string> invited_by_user_id;
  std::string invited_by_name;
  std::string created_at;
  std::int64_t expires_at = 0;  // seconds since 1970
  std::optional<std::string> accepted_at;
  std::optional<std::string> cancelled_at;
  std::string updated_at;
  // Filled by find_by_token only.
  std::string organization_name;
  std::string organization_slug;

  // What the person sees: a pending invitation past its time is expired.
  [[nodiscard]] std::string state(std::int64_t now) const {
    return status == "pending" && expires_at <= now ? "expired" : status;
  }
};

std::vector<invitation> list(db::connection& db, const std::string& organization_id);
std::optional<invitation> find(db::connection& db, const std::string& organization_id,
                               const std::string& id);
std::optional<invitation> find_by_token_hash(db::connection& db, const std::string& token_hash);

// A pending invitation of the organization for this e-mail that has not expired, other than
// except_id.
bool pending_for_email(db::connection& db, const std::string& organization_id,
                       const std::string& email, std::int64_t now,
                       const std::string& except_id = {});

void insert(db::connection& db, const invitation& inv, const std::string& token_hash);
// A new link: the earlier token's hash is replaced, so that link no longer matches anything.
void renew(db::connection& db, const std::string& id, const std::string& token_hash,
           std::int64_t expires_at, const std::string& now);
void mark(db::connection& db, const std::string& id, const std::string& status,
          const std::string& now);

}  // namespace corvel::invitations
