/*
 * Runs a background thread that finds tasks past their due time and fires the task_overdue trigger
 * for each one. start launches the loop, which calls run_once, counts a pass, and waits for the
 * period or until stop. stop sets stopping_, wakes the thread and joins it, while passes and
 * wait_for_passes let callers follow progress under the same mutex. run_once marks each task in
 * task_overdue_fired before calling observe, so a marked task is never picked again.
 */
#include "domains/automations/scheduler.hpp"

#include <string>
#include <vector>

#include "app.hpp"
#include "domains/automations/engine.hpp"
#include "util/clock.hpp"

namespace corvel::automations {

void overdue_scheduler::start(std::chrono::milliseconds period) {
  // A non-positive period, or a thread that is already running, makes start do nothing.
  if (period.count() <= 0 || thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this, period] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      lock.unlock();
      try {
        run_once();
      } catch (const std::exception&) {
        // A busy or failing database is tried again on the next look.
      }
      lock.lock();
      ++passes_;
      changed_.notify_all();
      // Waits for the period, but wakes early when stop sets stopping_.
      changed_.wait_for(lock, period, [this] { return stopping_; });
    }
  });
}

void overdue_scheduler::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::uint64_t overdue_scheduler::passes() const {
  std::lock_guard lock(mutex_);
  return passes_;
}

void overdue_scheduler::wait_for_passes(std::uint64_t n) const {
  std::unique_lock lock(mutex_);
  // Also returns once stopping, so a waiter is not left blocked after stop.
  changed_.wait(lock, [&] { return passes_ >= n || stopping_; });
}

int overdue_scheduler::run_once() {
  struct due_task {
    std::string id;
    std::string organization_id;
    std::string title;
  };
  auto db = app_.db.acquire();
  // now is fixed once per run_once, so tasks that fall due during the pass wait for the next one.
  const auto now = iso_time_ms(app_.clock.now_ms());
  int fired = 0;
  for (;;) {
    std::vector<due_task> batch;
    {
      auto st = db->prepare(R"sql(
          SELECT t.id, t.organization_id, t.title FROM tasks t
          WHERE t.due_at IS NOT NULL AND t.due_at < ?1
            AND t.status NOT IN ('completed', 'cancelled')
            AND NOT EXISTS (SELECT 1 FROM task_overdue_fired f WHERE f.task_id = t.id)
          ORDER BY t.due_at LIMIT 100)sql");
      st.bind_all(now);
      while (st.step()) batch.push_back({st.text(0), st.text(1), st.text(2)});
    }
    // Each round reselects up to 100 tasks. Marked tasks drop out of the query, so the loop ends
    // when none are left.
    if (batch.empty()) return fired;
    for (const auto& t : batch) {
      // The mark commits before the rules run: a crash between the two loses one run rather
      // than repeating it after the restart.
      {
        db::transaction tx(*db);
        db->prepare("INSERT OR IGNORE INTO task_overdue_fired (task_id, fired_at) VALUES (?1, ?2)")
            .bind_all(t.id, now)
            .run();
        // Zero changes means the task was already marked, so it is skipped without firing.
        const bool marked = db->changes() == 1;
        tx.commit();
        if (!marked) continue;
      }
      observe(app_, *db, t.organization_id, "task_overdue", "task", t.id, t.title);
      ++fired;
    }
  }
}

}  // namespace corvel::automations
