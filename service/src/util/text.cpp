#include "util/text.hpp"

#include <cctype>

namespace corvel::text {
namespace {

bool is_blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_plain_run(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c == '@' || is_blank(c)) return false;
  return true;
}

}  // namespace

std::string trim(std::string_view s) {
  while (!s.empty() && is_blank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && is_blank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::size_t length(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool is_email(std::string_view s) {
  const auto at = s.find('@');
  if (at == std::string_view::npos) return false;
  const auto local = s.substr(0, at);
  const auto domain = s.substr(at + 1);
  if (!is_plain_run(local)) return false;
  // The domain needs a dot with characters on both sides; any dot will do.
  for (std::size_t dot = domain.find('.'); dot != std::string_view::npos;
       dot = domain.find('.', dot + 1)) {
    if (is_plain_run(domain.substr(0, dot)) && is_plain_run(domain.substr(dot + 1))) return true;
  }
  return false;
}

}  // namespace corvel::text
