/*
 * Byte-level helpers for UTF-8 text: trimming, lower-casing, code-point counting and a loose email
 * shape check. It also validates UTF-8, detects control characters, and escapes typed text for SQL
 * LIKE and FTS5 queries. Each function works on a string_view and returns a new string or a flag.
 */
#include "util/text.hpp"

#include <cctype>
#include <cstdint>

namespace corvel::text {
namespace {

// Blanks are space plus tab, line feed, vertical tab, form feed and carriage return.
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

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // The sequence needs extra more bytes after i. A three-byte lead at index 0 of a two-byte text
    // gives 0 + 2 >= 2, which is truncated.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
        (extra == 3 && code < 0x10000) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

bool has_control(std::string_view utf8, bool allow_multiline) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '\t' || c == '\n') {
      if (!allow_multiline) return true;
    } else if (c < 0x20 || c == 0x7f) {
      return true;
    } else if (c == 0xc2 && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
  }
  return false;
}

std::string like_contains(std::string_view s) {
  std::string out = "%";
  for (char c : s) {
    // "50%" becomes "%50\%%", so the typed % matches only itself.
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('%');
  return out;
}

std::string fts_quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // a"b becomes "a""b", which FTS5 reads as one string.
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace corvel::text
