#include "domains/conversations/delivery.hpp"

#include <sodium.h>

#include <array>
#include <iostream>

#include "app.hpp"
#include "domains/conversations/repository.hpp"
#include "domains/conversations/wire.hpp"
#include "util/clock.hpp"

namespace corvel::conversations {
namespace {

// The failures a WhatsApp Business sender meets most, worded as the provider reports them.
constexpr std::array<const char*, 3> reasons{
    "Message undeliverable: the recipient's phone number is not on WhatsApp (131026)",
    "Re-engagement message: more than 24 hours have passed since the customer last replied "
    "(131047)",
    "Rate limit hit: too many messages sent to this phone number (131056)",
};

std::uint64_t draw(const std::string& message_id, std::int64_t attempt) {
  const auto input = message_id + ":" + std::to_string(attempt);
  unsigned char out[8];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(input.data()),
                     input.size(), nullptr, 0);
  std::uint64_t value = 0;
  for (unsigned char byte : out) value = (value << 8) | byte;
  return value;
}

}  // namespace

bool provider_refuses(const std::string& message_id, std::int64_t attempt, double rate) {
  if (rate <= 0.0) return false;
  if (rate >= 1.0) return true;
  // The top 53 bits as a fraction in [0, 1).
  const double fraction = static_cast<double>(draw(message_id, attempt) >> 11) * 0x1.0p-53;
  return fraction < rate;
}

std::string refusal_reason(const std::string& message_id, std::int64_t attempt) {
  return reasons[draw(message_id + "/reason", attempt) % reasons.size()];
}

delivery::delivery(corvel::app& app)
    : app_(app), failure_rate_(app.config.simulated_failure_rate) {}

delivery::~delivery() { stop(); }

int delivery::tick(std::int64_t now_ms) {
  auto db = app_.db.acquire();
  // Most ticks find nothing due: look first, and take the write lock only when there is work.
  if (due_messages(*db, now_ms, 1).empty()) return 0;
  db::transaction tx(*db);
  const auto at = iso_time_ms(now_ms);
  auto due = due_messages(*db, now_ms, 500);
  for (auto& m : due) {
    if (m.status == "queued") {
      if (provider_refuses(m.id, m.attempts, failure_rate_)) {
        m.status = "failed";
        m.failure_reason = refusal_reason(m.id, m.attempts);
        m.failed_at = at;
        m.next_step_at.reset();
      } else {
        m.status = "sent";
        m.sent_at = at;
        m.next_step_at = now_ms + sent_to_delivered_ms;
      }
    } else if (m.status == "sent") {
      m.status = "delivered";
      m.delivered_at = at;
      m.next_step_at = now_ms + delivered_to_read_ms;
    } else if (m.status == "delivered") {
      m.status = "read";
      m.read_at = at;
      m.next_step_at.reset();
    } else {
      m.next_step_at.reset();  // nothing further happens to it
    }
    save_delivery(*db, m);
  }
  tx.commit();
  // Each step is news for the inbox: the ticks move on screen without a reload.
  for (const auto& m : due) announce_message(app_, "message.status", m);
  return static_cast<int>(due.size());
}

void delivery::start(std::chrono::milliseconds interval) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable() || interval.count() <= 0) return;
  stopping_ = false;
  thread_ = std::thread([this, interval] {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, interval, [this] { return stopping_; })) {
      lock.unlock();
      try {
        tick(app_.clock.now_ms());
      } catch (const std::exception& e) {
        // A busy database is retried on the next tick; nothing is lost.
        std::cerr << "corvel-crm-service: simulated delivery: " << e.what() << std::endl;
      }
      lock.lock();
    }
  });
}

void delivery::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace corvel::conversations
