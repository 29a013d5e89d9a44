/*
 * Converts between decimal text and whole minor units. parse reads the whole and fractional parts
 * separately and rejects anything past max_minor. format writes any int64 back with exactly two
 * decimals. add and times use the compiler's overflow checks and accept only results in [0,
 * max_minor].
 */
#include "util/money.hpp"

namespace corvel::money {

std::optional<std::int64_t> parse(std::string_view text) {
  const auto dot = text.find('.');
  const auto whole = text.substr(0, dot);
  // Splits at the first dot. Any later dot lands in the cents part and fails its length or digit
  // check.
  const auto cents = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (whole.empty() || (dot != std::string_view::npos && (cents.empty() || cents.size() > 2)))
    return std::nullopt;
  // Past fifteen digits the amount is beyond max_minor anyway; stopping here keeps the
  // arithmetic below inside 64 bits.
  if (whole.size() > 15) return std::nullopt;
  std::int64_t value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  std::int64_t fraction = 0;
  // A missing second decimal reads as 0, so "1500.5" gives fraction 50 and 150050 minor units.
  for (std::size_t i = 0; i < 2; ++i) {
    const char c = i < cents.size() ? cents[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    fraction = fraction * 10 + (c - '0');
  }
  const auto minor = value * 100 + fraction;
  if (minor > max_minor) return std::nullopt;
  return minor;
}

std::string format(std::int64_t minor) {
  // The magnitude as unsigned, so the most negative value has one too.
  const bool negative = minor < 0;
  // Unsigned negation works even for INT64_MIN: -5 becomes magnitude 5 and formats as "-0.05".
  const auto magnitude =
      negative ? 0 - static_cast<std::uint64_t>(minor) : static_cast<std::uint64_t>(minor);
  const auto cents = magnitude % 100;
  std::string out = (negative ? "-" : "") + std::to_string(magnitude / 100) + ".";
  out += static_cast<char>('0' + cents / 10);
  out += static_cast<char>('0' + cents % 10);
  return out;
}

std::optional<std::int64_t> add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum) || sum < 0 || sum > max_minor) return std::nullopt;
  return sum;
}

std::optional<std::int64_t> times(std::int64_t minor, std::int64_t quantity) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(minor, quantity, &product) || product < 0 || product > max_minor)
    return std::nullopt;
  return product;
}

}  // namespace corvel::money
