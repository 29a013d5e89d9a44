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
  const auto seconds = ms_since_epoch >= 0 ? ms_since_epoch / 1000 : (ms_since_epoch - 999) / 1000;
  const auto ms = ms_since_epoch - seconds * 1000;
  auto text = iso_time(seconds);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(ms));
  text.pop_back();  // the Z
  return text + fraction;
}

}  // namespace corvel
