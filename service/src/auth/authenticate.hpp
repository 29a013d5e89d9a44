#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "auth/caller.hpp"
#include "db/sqlite.hpp"
#include "http/problem.hpp"
#include "util/result.hpp"

namespace corvel::auth {

// Resolves a bearer token to its caller. The refusals are worded so that the client can tell
// them apart: "Not authenticated" (no token), "Invalid token" (unknown or signed out),
// "Token expired"; a member who is no longer active gets a 403 naming the reason.
result<caller, http::problem> authenticate(db::connection& db, std::string_view bearer_token,
                                           std::int64_t now);

// The bearer token of an Authorization header, or empty.
std::string bearer_token(std::string_view authorization_header);

// The 403 detail for a member who may not sign in, or empty for an active one.
std::string inactive_member_detail(std::string_view status);

// The keys a role grants, in catalogue order.
std::vector<std::string> role_permissions(db::connection& db, const std::string& role_id);

}  // namespace corvel::auth
