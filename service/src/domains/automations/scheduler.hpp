#pragma once
// The clock behind "task overdue": a thread that looks every period for open tasks whose due
// time has passed and fires the trigger once per task. Which tasks fired is kept in the
// database, so a restart never fires one twice.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace corvel {
struct app;
}

namespace corvel::automations {

class overdue_scheduler {
 public:
  explicit overdue_scheduler(app& a) : app_(a) {}
  overdue_scheduler(const overdue_scheduler&) = delete;
  overdue_scheduler& operator=(const overdue_scheduler&) = delete;
  ~overdue_scheduler() { stop(); }

  // Looks once at once, then every period (0: never by itself).
  void start(std::chrono::milliseconds period);
  void stop();

  // One look: fires every task that is overdue and has not fired yet. Returns how many fired.
  int run_once();

  // Looks completed since start; wait_for_passes blocks until at least n are done, so a test
  // can wait for a look that began after its change without guessing at times.
  [[nodiscard]] std::uint64_t passes() const;
  void wait_for_passes(std::uint64_t n) const;

 private:
  app& app_;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::uint64_t passes_ = 0;
};

}  // namespace corvel::automations
