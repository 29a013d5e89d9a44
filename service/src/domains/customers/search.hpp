#pragma once
// Phone numbers and search text: how a customer's number is held, compared and found.
#include <optional>
#include <string>
#include <string_view>

namespace corvel::customers {

// The number as the client normalises it: trimmed, every character but digits and "+"
// dropped, a leading 254 written +254. "0712 345 678" → "0712345678".
std::string normalise_phone(std::string_view typed);

// The number in international digits, the identity of a WhatsApp contact: +254712345678,
// 254712345678 and the local 0712345678 all give 254712345678. Empty when the text is no
// phone number (fewer than 8 or more than 15 digits, or a "+" after the start).
std::string phone_key(std::string_view normalised);

// The digit forms a person may type when looking for the number, kept in the search index:
// "254712345678 0712345678".
std::string phone_search_forms(std::string_view key);

// How a search text is matched.
struct search_plan {
  // An FTS5 trigram query (substrings of three characters or more, all of them required),
  // or empty when the text has no such part.
  std::string match;
  // Otherwise the lower-cased text, matched as the start of the customer's name.
  std::string name_prefix;
};
// Empty text (after trimming) plans nothing: std::nullopt.
std::optional<search_plan> plan_search(std::string_view text);

}  // namespace corvel::customers
