/*
 * Decides who may change whose membership: assigning roles, suspending and deactivating members,
 * then applying the change and announcing it. The check functions and require_may_assign only
 * read; they refuse by throwing an HTTP error. apply_leave writes the new status and ends the
 * member's sign-ins within the open transaction. announce_member_change publishes the change once
 * it has been committed.
 */
#include "domains/team/membership_rules.hpp"

#include <algorithm>

#include "app.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"

namespace corvel::team {

std::vector<std::string> not_held(const auth::caller& caller,
                                  const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  // Skips keys the caller holds and keys already collected. For example, [a, b, a] with only b
  // held gives [a].
  for (const auto& k : keys)
    if (!caller.can(k) && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
  return out;
}

// An empty list gives an empty string, and a single key is returned without a separator.
std::string key_list(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) {
    if (!out.empty()) out += ", ";
    out += k;
  }
  return out;
}

void require_may_assign(const auth::caller& caller, const roles::role& role) {
  // The owner test runs first, so a non-owner asking for the owner role gets that message rather
  // than a list of missing keys.
  if (role.role_type == "owner" && caller.role_type != "owner")
    throw http::forbidden("Only an owner can make someone an owner.");
  if (auto missing = not_held(caller, role.permissions); !missing.empty())
    throw http::forbidden(
        "You cannot assign a role with permissions you do not hold: " + key_list(missing) + ".");
}

namespace {

// Applies only to owners: a caller who is not an owner is refused. The count is checked only when
// the owner being changed is active, so with two active owners one can be suspended, while the
// last one gets a 409. A suspended owner can be deactivated without the count check.
void check_owner_kept(db::connection& db, const auth::caller& caller, const member& m) {
  if (!m.is_owner()) return;
  if (caller.role_type != "owner")
    throw http::forbidden("Only an owner can suspend or deactivate an owner.");
  if (m.status == "active" && active_owner_count(db, m.organization_id) <= 1)
    throw http::conflict(last_owner_detail);
}

}  // namespace

// The checks run in order: self first, then status, then the owner rules. So a caller who tries to
// suspend their own account always gets 403, whatever their status.
void check_may_suspend(db::connection& db, const auth::caller& caller, const member& m) {
  if (m.membership_id == caller.membership_id)
    throw http::forbidden("You cannot suspend your own account.");
  if (m.status == "deactivated") throw http::conflict("Cannot suspend a deactivated member.");
  if (m.status == "suspended") throw http::conflict("This member is already suspended.");
  if (m.status != "active") throw http::conflict("Only an active member can be suspended.");
  check_owner_kept(db, caller, m);
}

// Unlike a suspension, this also accepts a member who is already suspended.
void check_may_deactivate(db::connection& db, const auth::caller& caller, const member& m) {
  if (m.membership_id == caller.membership_id)
    throw http::forbidden("You cannot deactivate your own account.");
  if (m.status == "deactivated") throw http::conflict("This member is already deactivated.");
  check_owner_kept(db, caller, m);
}

// deactivated_at is set only on deactivation; a suspension leaves it as it was. end_sign_ins is
// given whole seconds, so 5,000,999 ms becomes 5,000. The reason passed is "member_" followed by
// the new status.
void apply_leave(db::connection& db, member& m, std::string_view status, std::int64_t now_ms) {
  m.status = std::string(status);
  m.updated_at = iso_time_ms(now_ms);
  if (status == "deactivated") m.deactivated_at = m.updated_at;
  save_member(db, m);
  end_sign_ins(db, m.membership_id, "member_" + m.status, now_ms / 1000);
}

// Sends the member an event with their status and role, then sends the team an event that carries
// only the membership id.
void announce_member_change(corvel::app& app, const member& m, bool recheck) {
  app.events.publish_to_user(
      m.organization_id, m.user_id, "membership.updated",
      {{"membership_id", m.membership_id}, {"status", m.status}, {"role_id", m.role_id}});
  app.events.publish(m.organization_id, "team.updated", {{"membership_id", m.membership_id}},
                     "team.view");
  if (recheck) app.events.recheck();
}

}  // namespace corvel::team
