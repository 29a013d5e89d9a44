/*
 * Runs posted jobs on a fixed set of threads that share one mutex-guarded queue and a condition
 * variable. post appends a job and wakes one thread, and each thread loops in work. The destructor
 * sets stopping_ and wakes every thread, which then drain the queue before returning, so the
 * jthreads join only after all queued jobs have run.
 */
#include "shell/worker_pool.hpp"

#include <algorithm>

namespace corvel {

worker_pool::worker_pool(std::size_t threads) {
  threads_.reserve(std::max<std::size_t>(threads, 1));
  // A request for zero threads still yields one, so posted jobs always have a thread to run them.
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
    threads_.emplace_back([this] { work(); });
  }
}

worker_pool::~worker_pool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  threads_.clear();  // jthread joins
}

void worker_pool::post(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void worker_pool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // A thread leaves only when stopping_ is set and the queue is empty. While stopping with
      // jobs left, it keeps taking them.
      if (queue_.empty()) {
        return;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // The job runs after the lock is released, so other threads can post or take jobs meanwhile.
    job();
  }
}

}  // namespace corvel
