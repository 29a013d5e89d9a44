#pragma once
// Local days of a named time zone, read from the system's zone files (/usr/share/zoneinfo),
// so day boundaries follow the organization's zone rather than UTC.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

class time_zone {
 public:
  // The named zone; UTC when the name is not a zone the system knows.
  static time_zone load(std::string_view name);
  static time_zone utc() { return {}; }

  // Seconds east of UTC at the instant (seconds since 1970).
  [[nodiscard]] std::int64_t offset_at(std::int64_t utc_seconds) const;
  // The instant at which the local day holding the instant began.
  [[nodiscard]] std::int64_t day_start(std::int64_t utc_seconds) const;
  // The instant at which the next local day begins.
  [[nodiscard]] std::int64_t next_day_start(std::int64_t utc_seconds) const;
  // The local date holding the instant, YYYY-MM-DD.
  [[nodiscard]] std::string local_date(std::int64_t utc_seconds) const;

 private:
  // Past the last listed change the last offset holds: exact for zones without daylight
  // saving today, such as Africa/Nairobi.
  std::vector<std::int64_t> changes_;  // instants, ascending
  std::vector<std::int32_t> offsets_;  // the offset from each change on
  std::int32_t initial_offset_ = 0;    // before the first change
};

}  // namespace corvel
