/*
 * Keeps failed sign-in times per e-mail address in a sliding window, all under one mutex.
 * record_failure appends a time, blocked_for reports the wait once the limit is reached inside the
 * window, and record_success clears the address. Old times are dropped lazily on each call.
 */
#include "auth/login_throttle.hpp"

namespace corvel::auth {

// Bounds the memory a flood of made-up addresses can take.
constexpr std::size_t max_tracked_addresses = 10'000;

// A failure exactly window_ seconds old no longer counts.
void login_throttle::forget_old(std::deque<std::int64_t>& times, std::int64_t now) const {
  while (!times.empty() && times.front() <= now - window_) times.pop_front();
}

std::optional<std::int64_t> login_throttle::blocked_for(const std::string& email,
                                                        std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(email);
  if (it == failures_.end()) return std::nullopt;
  forget_old(it->second, now);
  if (static_cast<int>(it->second.size()) < max_failures_) return std::nullopt;
  // Free again once the oldest failure that still counts leaves the window.
  const auto index = it->second.size() - static_cast<std::size_t>(max_failures_);
  return std::max<std::int64_t>(1, it->second[index] + window_ - now);
}

bool login_throttle::record_failure(const std::string& email, std::int64_t now) {
  std::lock_guard lock(mutex_);
  // Sweeps out emptied histories first; if the map is still full, it evicts whichever entry
  // iteration reaches first, which is unspecified for an unordered_map.
  if (failures_.size() >= max_tracked_addresses && !failures_.contains(email)) {
    for (auto it = failures_.begin(); it != failures_.end();) {
      forget_old(it->second, now);
      it = it->second.empty() ? failures_.erase(it) : std::next(it);
    }
    if (failures_.size() >= max_tracked_addresses) failures_.erase(failures_.begin());
  }
  auto& times = failures_[email];
  forget_old(times, now);
  times.push_back(now);
  // Equality, not >=, so only the failure that reaches the limit returns true.
  return static_cast<int>(times.size()) == max_failures_;
}

void login_throttle::record_success(const std::string& email) {
  std::lock_guard lock(mutex_);
  failures_.erase(email);
}

}  // namespace corvel::auth
