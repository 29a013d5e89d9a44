#pragma once
// The simulated WhatsApp provider. An outgoing message is stored as queued; each tick moves
// the messages that are due one step on: queued → sent (or failed, for a configurable share)
// → delivered → read, a second or two apart. Time comes from the caller, so tests drive it
// with a clock they control; the service drives it from a timer thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace corvel {
struct app;
}

namespace corvel::conversations {

// How long after the previous step the next one happens, in milliseconds.
inline constexpr std::int64_t queued_to_sent_ms = 1000;
inline constexpr std::int64_t sent_to_delivered_ms = 1500;
inline constexpr std::int64_t delivered_to_read_ms = 2500;

class delivery {
 public:
  explicit delivery(corvel::app& app);
  delivery(const delivery&) = delete;
  delivery& operator=(const delivery&) = delete;
  ~delivery();

  // Moves every message due at now_ms one step on; returns how many moved.
  int tick(std::int64_t now_ms);

  // Starts the timer thread (ticks on the app's clock); stop() ends it. Both idempotent.
  void start(std::chrono::milliseconds interval);
  void stop();

  // The share of sends that fail, 0 to 1. Whether one send fails is decided from the
  // message id and its attempt number, so a given message always behaves the same.
  void set_failure_rate(double rate) { failure_rate_ = rate; }
  [[nodiscard]] double failure_rate() const { return failure_rate_; }

 private:
  corvel::app& app_;
  std::atomic<double> failure_rate_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// Whether the provider refuses this attempt at the given failure rate, and with which reason.
bool provider_refuses(const std::string& message_id, std::int64_t attempt, double rate);
std::string refusal_reason(const std::string& message_id, std::int64_t attempt);

}  // namespace corvel::conversations
