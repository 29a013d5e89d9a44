#pragma once
// Wall-clock time for expiries and timestamps. Tests move it forward instead of sleeping.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

class clock {
 public:
  // Seconds since 1970 (UTC).
  [[nodiscard]] std::int64_t now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() +
           offset_.load(std::memory_order_relaxed);
  }
  // Milliseconds since 1970 (UTC), for records that are ordered by time.
  [[nodiscard]] std::int64_t now_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() +
           offset_.load(std::memory_order_relaxed) * 1000;
  }
  void advance(std::int64_t seconds) { offset_.fetch_add(seconds, std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t> offset_{0};
};

// ISO-8601 text in UTC, e.g. 2026-03-02T08:15:00Z.
std::string iso_time(std::int64_t seconds_since_epoch);
// The same with milliseconds, e.g. 2026-03-02T08:15:00.042Z. Every stored time has this one
// fixed width, so comparing the text in SQL compares the instants.
std::string iso_time_ms(std::int64_t ms_since_epoch);

// An ISO-8601 date and time WITH its zone, "Z" or an offset such as +03:00 or +0300, as
// milliseconds since 1970 (UTC). Seconds and their fraction may be left out; digits past
// milliseconds are dropped. nullopt for anything else, a local time without a zone included:
// nobody can tell which instant that names.
std::optional<std::int64_t> parse_instant(std::string_view text);

}  // namespace corvel
