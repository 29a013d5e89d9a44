#pragma once
// Refuses sign-in for an e-mail address after too many recent failures, whatever the
// password, so that guessing one account's password is slow.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace corvel::auth {

class login_throttle {
 public:
  login_throttle(int max_failures, std::int64_t window_seconds)
      : max_failures_(max_failures), window_(window_seconds) {}

  // Seconds until the address may try again, or nothing when it may try now.
  std::optional<std::int64_t> blocked_for(const std::string& email, std::int64_t now);
  // Returns true when this failure is the one that locks the address.
  bool record_failure(const std::string& email, std::int64_t now);
  void record_success(const std::string& email);

 private:
  void forget_old(std::deque<std::int64_t>& times, std::int64_t now) const;

  int max_failures_;
  std::int64_t window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<std::int64_t>> failures_;
};

}  // namespace corvel::auth
