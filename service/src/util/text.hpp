#pragma once
#include <string>
#include <string_view>

namespace corvel::text {

std::string trim(std::string_view s);
std::string lower(std::string_view s);  // ASCII letters only; other bytes stay as they are
// Characters (Unicode code points) in UTF-8 text.
std::size_t length(std::string_view utf8);
// Some characters other than blanks and "@", an "@", again such characters, a dot, again
// such characters: the same rule the sign-in and registration forms apply.
bool is_email(std::string_view s);
// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_utf8(std::string_view text);
// Whether the text holds a control character: NUL and the rest of C0, DEL, or C1 (as UTF-8).
// Tab and line feed count only when multi-line text is not allowed.
bool has_control(std::string_view utf8, bool allow_multiline = false);
// A LIKE pattern matching any text that contains s, with its own %, _ and \ escaped, for
// `LIKE ?n ESCAPE '\'`: what someone types is never read as a wildcard.
std::string like_contains(std::string_view s);
// One FTS5 string: the text in double quotes, inner quotes doubled, so nothing typed is read
// as query syntax.
std::string fts_quoted(std::string_view s);

}  // namespace corvel::text
