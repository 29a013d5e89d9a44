#pragma once
// Personal data taken out of text before it leaves for the AI provider.
#include <string>
#include <string_view>

namespace corvel::copilot {

// Replaces e-mail addresses with [email] and phone numbers with [phone]. Phone numbers are
// written many ways (+254 712 345 678, 0712-345678, (020) 234 5678, 254712345678); dates,
// prices and order numbers are left alone.
std::string redact(std::string_view text);

}  // namespace corvel::copilot
