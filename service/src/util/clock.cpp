/*
 * Converts between milliseconds since 1970 and ISO-8601 text in UTC. Formatting goes through
 * gmtime_r and strftime, and iso_time_ms builds on iso_time. parse_instant moves one cursor
 * through the text with the digits and literal helpers, checks the calendar ranges, subtracts the
 * zone offset, and turns the date into a day count with days_from_civil.
 */
#include "util/clock.hpp"

#include <cstdio>
#include <ctime>

namespace corvel {

std::string iso_time(std::int64_t seconds_since_epoch) {
  const std::time_t t = static_cast<std::time_t>(seconds_since_epoch);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  const auto n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return {text, n};
}

std::string iso_time_ms(std::int64_t ms_since_epoch) {
  // Floor division, so a negative instant still gets a fraction in 0..999: -1 ms gives seconds -1
  // and ms 999, which is 1969-12-31T23:59:59.999Z.
  const auto seconds = ms_since_epoch >= 0 ? ms_since_epoch / 1000 : (ms_since_epoch - 999) / 1000;
  const auto ms = ms_since_epoch - seconds * 1000;
  auto text = iso_time(seconds);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(ms));
  // The fraction text carries its own Z.
  text.pop_back();  // the Z
  return text + fraction;
}

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian), after H. Hinnant.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Counts the year from March, so a leap day falls at the end of the year. For 1970-01-01: y
  // 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 gives 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Reads exactly n digits at pos.
bool digits(std::string_view s, std::size_t& pos, std::size_t n, int& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  pos += n;
  return true;
}

bool literal(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<std::int64_t> parse_instant(std::string_view s) {
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  if (!digits(s, pos, 4, year) || !literal(s, pos, '-') || !digits(s, pos, 2, month) ||
      !literal(s, pos, '-') || !digits(s, pos, 2, day))
    return std::nullopt;
  // The separator between date and time may be T, t or a space.
  if (pos >= s.size() || (s[pos] != 'T' && s[pos] != 't' && s[pos] != ' ')) return std::nullopt;
  ++pos;
  if (!digits(s, pos, 2, hour) || !literal(s, pos, ':') || !digits(s, pos, 2, minute))
    return std::nullopt;
  if (literal(s, pos, ':')) {
    if (!digits(s, pos, 2, second)) return std::nullopt;
    if (literal(s, pos, '.') || literal(s, pos, ',')) {
      // Each digit's weight falls from 100 through 10 and 1 to 0, so ".5" gives 500 ms and
      // ".123456" gives 123.
      int place = 100, read = 0;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        ms += (s[pos] - '0') * place;
        place /= 10;
        ++pos;
        ++read;
      }
      if (read == 0) return std::nullopt;
    }
  }
  static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February 29 passes only in leap years. A seconds value of 60 is rejected.
  if (month < 1 || month > 12 || day < 1 ||
      day > month_days[month - 1] + (month == 2 && leap(year) ? 1 : 0) || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;

  int offset_minutes = 0;
  if (pos >= s.size()) return std::nullopt;  // no zone
  if (s[pos] == 'Z' || s[pos] == 'z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    const int sign = s[pos] == '-' ? -1 : 1;
    ++pos;
    int oh = 0, om = 0;
    if (!digits(s, pos, 2, oh)) return std::nullopt;
    // The colon in the offset is optional, so +03:00 and +0300 read alike.
    literal(s, pos, ':');
    if (!digits(s, pos, 2, om) || oh > 23 || om > 59) return std::nullopt;
    offset_minutes = sign * (oh * 60 + om);
  } else {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;

  const auto days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // The offset is local minus UTC, so it is subtracted: 08:00+03:00 becomes 05:00 UTC.
  const std::int64_t seconds =
      days * 86400 + hour * 3600 + minute * 60 + second - offset_minutes * 60;
  return seconds * 1000 + ms;
}

}  // namespace corvel
