/*
 * Reads a compiled TZif file from /usr/share/zoneinfo into sorted transition times, each with the
 * UTC offset that starts there, and answers local-day questions from them. load checks the name,
 * moves to the 64-bit block in version 2 and later, and fills changes_, offsets_ and
 * initial_offset_. Any failure returns an empty time_zone. offset_at searches the transitions;
 * day_start, next_day_start and local_date build on it with floor division.
 */
#include "util/time_zone.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace corvel {
namespace {

constexpr std::int64_t day = 86'400;

// Zone names are words between slashes; nothing else reaches the file system (no dots, no
// leading slash), whatever the stored setting holds.
bool plain_name(std::string_view name) {
  // At most 64 characters, and no slash at either end.
  if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/') return false;
  char previous = '/';
  for (const char c : name) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '+' || c == '-';
    // Rejects empty segments such as "a//b". Dots are not word characters, so "../x" fails too.
    if (c == '/' && previous == '/') return false;
    if (c != '/' && !word) return false;
    previous = c;
  }
  return true;
}

std::int64_t big_endian(const std::string& data, std::size_t at, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
  // Four-byte fields are signed: 0xFFFFFFFF reads as -1.
  if (width == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return static_cast<std::int64_t>(v);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // Rounds toward negative infinity: floor_div(-1, 86400) is -1 where plain division gives 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

time_zone time_zone::load(std::string_view name) {
  time_zone zone;
  if (!plain_name(name)) return zone;
  std::ifstream file("/usr/share/zoneinfo/" + std::string(name), std::ios::binary);
  if (!file) return zone;
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A TZif header is 44 bytes and starts with "TZif".
  if (data.size() < 44 || data.compare(0, 4, "TZif") != 0) return zone;

  // Version 2 and later repeat the data with 64-bit times after the 32-bit block; read that.
  std::size_t header = 0;
  std::size_t width = 4;
  const auto counts = [&](std::size_t at) {
    return std::array<std::int64_t, 6>{big_endian(data, at + 20, 4), big_endian(data, at + 24, 4),
                                       big_endian(data, at + 28, 4), big_endian(data, at + 32, 4),
                                       big_endian(data, at + 36, 4), big_endian(data, at + 40, 4)};
  };
  auto c = counts(0);
  // Byte 4 holds the version character.
  if (data[4] >= '2') {
    // The counts come in header order. The first block holds times 4-byte times, times index
    // bytes, 6-byte type records, the abbreviation characters, 8-byte leap records and the two
    // indicator arrays.
    const auto [isut, isstd, leap, times, types, chars] = c;
    header = 44 + static_cast<std::size_t>(times * 4 + times + types * 6 + chars + leap * 8 +
                                           isstd + isut);
    if (data.size() < header + 44 || data.compare(header, 4, "TZif") != 0) return zone;
    c = counts(header);
    width = 8;
  }
  const auto [isut, isstd, leap, times, types, chars] = c;
  (void)isut;
  (void)isstd;
  (void)leap;
  (void)chars;
  const std::size_t at_times = header + 44;
  const std::size_t at_index = at_times + static_cast<std::size_t>(times) * width;
  const std::size_t at_types = at_index + static_cast<std::size_t>(times);
  // The bounds check also covers the times and index bytes before the types, and a zone needs at
  // least one type.
  if (types < 1 || data.size() < at_types + static_cast<std::size_t>(types) * 6) return zone;

  const auto offset_of_type = [&](std::int64_t type) {
    return static_cast<std::int32_t>(
        big_endian(data, at_types + static_cast<std::size_t>(type) * 6, 4));
  };
  // Type 0 applies before the first transition.
  zone.initial_offset_ = offset_of_type(0);
  for (std::int64_t i = 0; i < times; ++i) {
    const auto type = static_cast<unsigned char>(data[at_index + static_cast<std::size_t>(i)]);
    // One bad index discards the whole zone.
    if (type >= types) return time_zone{};
    zone.changes_.push_back(
        big_endian(data, at_times + static_cast<std::size_t>(i) * width, width));
    zone.offsets_.push_back(offset_of_type(type));
  }
  return zone;
}

std::int64_t time_zone::offset_at(std::int64_t utc_seconds) const {
  // upper_bound finds the first change strictly after the instant. At the exact moment of a
  // change, the new offset already applies.
  const auto after = std::upper_bound(changes_.begin(), changes_.end(), utc_seconds);
  if (after == changes_.begin()) return initial_offset_;
  return offsets_[static_cast<std::size_t>(std::distance(changes_.begin(), after) - 1)];
}

std::int64_t time_zone::day_start(std::int64_t utc_seconds) const {
  const auto offset = offset_at(utc_seconds);
  // At UTC+3 (10800) and instant 1000, local 11800 floors to 0, so the start is -10800.
  const auto local_midnight = floor_div(utc_seconds + offset, day) * day;
  // The offset at midnight can differ from the one now when a change fell during the day.
  auto start = local_midnight - offset;
  const auto at_start = offset_at(start);
  // If midnight falls on the other side of a change, the start is recomputed with the offset in
  // force then.
  if (at_start != offset) start = local_midnight - at_start;
  return start;
}

std::int64_t time_zone::next_day_start(std::int64_t utc_seconds) const {
  // Local days last 23 to 25 hours, so 26 hours after a day's start lies in the next day.
  return day_start(day_start(utc_seconds) + 26 * 3600);
}

std::string time_zone::local_date(std::int64_t utc_seconds) const {
  using namespace std::chrono;
  // Shifts to local time and floors to a day count, which chrono turns into a civil date.
  const auto days_since_epoch = floor_div(utc_seconds + offset_at(utc_seconds), day);
  const year_month_day ymd{sys_days(days(days_since_epoch))};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

}  // namespace corvel
