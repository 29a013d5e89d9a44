/*
 * Builds and reads the refresh cookie: one Set-Cookie value built from the fixed name and path
 * plus the given SameSite, and a lookup of a named cookie across every Cookie header of a request.
 */
#include "domains/auth/cookies.hpp"

#include "util/text.hpp"

namespace corvel::accounts {

std::string refresh_cookie(std::string_view token, std::optional<std::int64_t> max_age,
                           std::string_view same_site) {
  std::string out = std::string(refresh_cookie_name) + "=" + std::string(token) +
                    "; Path=" + std::string(refresh_cookie_path) +
                    "; HttpOnly; SameSite=" + std::string(same_site);
  // Without max_age no Max-Age attribute is written, giving a session cookie.
  if (max_age) out += "; Max-Age=" + std::to_string(*max_age);
  return out;
}

std::string cleared_refresh_cookie(std::string_view same_site) {
  // An empty value with Max-Age=0 expires the cookie; it carries the same name and path, which the
  // browser needs to match the stored one.
  return refresh_cookie("", 0, same_site);
}

std::string read_cookie(const httplib::Request& req, std::string_view name) {
  const auto count = req.get_header_value_count("Cookie");
  for (std::size_t n = 0; n < count; ++n) {
    const std::string header = req.get_header_value("Cookie", n);
    std::string_view rest = header;
    while (!rest.empty()) {
      const auto end = rest.find(';');
      const auto pair = text::trim(rest.substr(0, end));
      // Each segment is cut at ';', trimmed and split at its first '=', so a value containing '='
      // keeps the rest whole.
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      const auto eq = pair.find('=');
      // The first match wins, across headers in order; a missing cookie and an empty value both
      // come back as an empty string.
      if (eq != std::string::npos && std::string_view(pair).substr(0, eq) == name)
        return pair.substr(eq + 1);
    }
  }
  return {};
}

}  // namespace corvel::accounts
