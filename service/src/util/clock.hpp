#pragma once
// Wall-clock time for expiries and timestamps. Tests move it forward instead of sleeping.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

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
// The same with milliseconds, e.g. 2026-03-02T08:15:00.042Z.
std::string iso_time_ms(std::int64_t ms_since_epoch);

}  // namespace corvel
