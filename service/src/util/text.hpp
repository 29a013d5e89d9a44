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

}  // namespace corvel::text
