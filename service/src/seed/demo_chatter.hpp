#pragma once
// The demo's customers keep writing in: every so often one customer who already has a
// conversation sends a short, believable message, through the same path as the demo route,
// so an open inbox shows live traffic without any tools. Demo databases only.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "domains/conversations/repository.hpp"

namespace corvel {
struct app;
}

namespace corvel::seed {

class demo_chatter {
 public:
  explicit demo_chatter(app& a);
  demo_chatter(const demo_chatter&) = delete;
  demo_chatter& operator=(const demo_chatter&) = delete;
  ~demo_chatter();

  // One customer writes in now; nullopt when the database holds no demo conversation.
  std::optional<conversations::message> once();

  // Starts the timer thread; stop() ends it. Both idempotent.
  void start(std::chrono::seconds every);
  void stop();

 private:
  app& app_;
  std::mt19937_64 rng_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace corvel::seed
