#include "shell/origin.hpp"

#include <algorithm>
#include <cctype>

namespace corvel {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // Each byte goes through unsigned char so that bytes above 0x7F never reach tolower as negative
  // values; the function works byte by byte, with no Unicode folding.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool valid_scheme(std::string_view scheme) {
  // A scheme must open with a letter and then hold only letters, digits, '+', '-' or '.', so
  // "1http:" or ":x" both yield "null".
  if (scheme.empty() || std::isalpha(static_cast<unsigned char>(scheme.front())) == 0) {
    return false;
  }
  return std::ranges::all_of(scheme,
                             [](unsigned char c) { return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

std::string origin_of(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || !valid_scheme(uri.substr(0, colon))) {
    return "null";
  }
  const std::string scheme = lower(uri.substr(0, colon));
  std::string_view rest = uri.substr(colon + 1);
  if (!rest.starts_with("//") || scheme == "file") {
    return "null";
  }
  rest.remove_prefix(2);
  // The authority ends at the first '/', '?', '#' or backslash: for "localhost:8080/x?y" it is
  // "localhost:8080".
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  // rfind picks the last '@', so "a@b@evil/" leaves "evil" as the authority and cannot hide the
  // real host behind user information.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 literal keeps its brackets; the port follows the closing one.
  const auto bracket = authority.rfind(']');
  const auto port_colon = authority.rfind(':');
  // For "[::1]:1420" the last colon follows the ']' and splits off port "1420". For a bare "[::1]"
  // the last colon sits inside the brackets, so the whole literal stays the host.
  if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  // An empty port passes the digit check, so "host:" keeps the host and adds no port. "host:port"
  // fails it and yields "null".
  if (host.empty() || !std::ranges::all_of(port, [](unsigned char c) { return std::isdigit(c) != 0; })) {
    return "null";
  }
  std::string origin = scheme + "://" + lower(host);
  // Ports are compared as text, so only the exact strings "80" and "443" count as defaults.
  const bool default_port = (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
  if (!port.empty() && !default_port) {
    origin += ':';
    origin += port;
  }
  return origin;
}

}  // namespace corvel
