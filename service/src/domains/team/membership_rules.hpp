#pragma once
// The rules every change of who may do what obeys, whatever the client sends: an organization
// keeps an active owner, nobody hands out a key they do not hold, only an owner makes or
// unmakes an owner, and someone who leaves is signed out everywhere at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "auth/caller.hpp"
#include "db/sqlite.hpp"
#include "domains/roles/repository.hpp"
#include "domains/team/repository.hpp"

namespace corvel {
struct app;
}

namespace corvel::team {

inline constexpr const char* last_owner_detail =
    "An organization must keep at least one active owner.";

// The keys of `keys` the caller does not hold, in the order given.
std::vector<std::string> not_held(const auth::caller& caller, const std::vector<std::string>& keys);
// "a, b, c"
std::string key_list(const std::vector<std::string>& keys);

// Refuses (403) giving someone this role: the owner role by a non-owner, or a role holding keys
// the caller lacks.
void require_may_assign(const auth::caller& caller, const roles::role& role);

// Refuse a suspension or deactivation of m by the caller, with the detail the client shows.
void check_may_suspend(db::connection& db, const auth::caller& caller, const member& m);
void check_may_deactivate(db::connection& db, const auth::caller& caller, const member& m);

// Sets status "suspended" or "deactivated" and ends the member's sign-ins, in the open
// transaction.
void apply_leave(db::connection& db, member& m, std::string_view status, std::int64_t now_ms);

// After commit: tells the member (membership.updated) and the team's readers (team.updated).
// With recheck, open live streams check their callers again, so a suspended member's stream
// ends and a changed role's keys apply to what the stream delivers.
void announce_member_change(corvel::app& app, const member& m, bool recheck);

}  // namespace corvel::team
