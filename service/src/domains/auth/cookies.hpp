#pragma once
// The refresh credential's cookie: HttpOnly, sent only to /api/v1/auth.
#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::accounts {

inline constexpr std::string_view refresh_cookie_name = "corvel_refresh";
inline constexpr std::string_view refresh_cookie_path = "/api/v1/auth";

// max_age absent: a session cookie, dropped when the browser or window closes.
std::string refresh_cookie(std::string_view token, std::optional<std::int64_t> max_age,
                           std::string_view same_site);
std::string cleared_refresh_cookie(std::string_view same_site);
// The value of a cookie sent with the request, or empty.
std::string read_cookie(const httplib::Request& req, std::string_view name);

}  // namespace corvel::accounts
