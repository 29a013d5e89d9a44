#pragma once
// Money as the service keeps it: whole minor units (cents) in 64 bits, never binary floating
// point, and as the wire carries it: decimal text with exactly two decimals ("1500.00").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::money {

// The largest amount taken or computed: 999,999,999,999.99. Sums of a few hundred such values
// still fit 64 bits, so totals are checked against this rather than overflowing.
inline constexpr std::int64_t max_minor = 99'999'999'999'999;

// "1500", "1500.5" or "1500.50" (digits, at most two decimals, no sign, no blanks) in minor
// units; nullopt for anything else or above max_minor.
std::optional<std::int64_t> parse(std::string_view text);

// "1500.00"; a negative amount keeps its sign ("-0.05").
std::string format(std::int64_t minor);

// a + b and a × b within [0, max_minor]; nullopt when the result would leave that range.
std::optional<std::int64_t> add(std::int64_t a, std::int64_t b);
std::optional<std::int64_t> times(std::int64_t minor, std::int64_t quantity);

}  // namespace corvel::money
