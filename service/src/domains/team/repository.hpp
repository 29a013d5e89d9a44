#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::team {

struct member {
  std::string membership_id;
  std::string organization_id;
  std::string user_id;
  std::string first_name;
  std::string last_name;
  std::string display_name;
  std::string email;
  std::string role_id;
  std::string role_name;
  std::string role_type;
  std::string status;
  std::string joined_at;
  std::string phone;
  std::string department;
  std::string job_title;
  std::string timezone;
  std::string language;
  std::string updated_at;
  std::optional<std::string> deactivated_at;
  std::optional<std::int64_t> last_active_at;  // seconds since 1970
  std::int64_t version = 1;
  // Open work assigned to the member, counted when read.
  std::int64_t assigned_conversation_count = 0;
  std::int64_t open_ticket_count = 0;
  std::int64_t open_task_count = 0;

  [[nodiscard]] bool is_owner() const { return role_type == "owner"; }
};

std::vector<member> list_members(db::connection& db, const std::string& organization_id);
std::optional<member> find_member(db::connection& db, const std::string& organization_id,
                                  const std::string& membership_id);
// A member of the organization with this e-mail (any status), compared without letter case.
std::optional<std::string> membership_with_email(db::connection& db,
                                                 const std::string& organization_id,
                                                 const std::string& email);

// Writes the member's own fields (profile, role, status) and the account's names; bumps the
// version.
void save_member(db::connection& db, const member& m);

// Members with status active who hold the owner role.
std::int64_t active_owner_count(db::connection& db, const std::string& organization_id);

// Ends every sign-in of the membership: its access and refresh tokens stop working.
void end_sign_ins(db::connection& db, const std::string& membership_id, const std::string& reason,
                  std::int64_t now);

struct moved {
  std::int64_t conversations = 0;
  std::int64_t tickets = 0;
  std::int64_t tasks = 0;
};
// Hands the source's open work to the target. Tickets get an "assigned" line in their
// timeline written by actor_user_id.
moved transfer_open_work(db::connection& db, const std::string& organization_id,
                         const std::string& source_id, const member& target,
                         const std::string& actor_user_id, const std::string& now);

}  // namespace corvel::team
