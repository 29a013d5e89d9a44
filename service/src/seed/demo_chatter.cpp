/*
 * Makes one demo customer write in at a time, either on demand or from a timer thread. once()
 * picks a random conversation of the organization whose slug is demo_slug, then a random line from
 * the fixed list, and passes it to conversations::receive. start() runs once() on a background
 * thread at a fixed interval, and stop() ends that thread. mutex_ guards stopping_ and thread_,
 * and it is released while a message is being sent. The destructor calls stop(), so the thread
 * never outlives the object.
 */
#include "seed/demo_chatter.hpp"

#include <array>
#include <iostream>

#include "app.hpp"
#include "domains/conversations/inbound.hpp"
#include "seed/demo.hpp"

namespace corvel::seed {
namespace {

// What customers of a furniture and home shop in Kenya write, any day.
constexpr std::array lines{
    "Hi, is the Lamu teak coffee table still available?",
    "Habari! Do you deliver to Kitengela this week?",
    "Can I pay the balance by M-Pesa on delivery?",
    "What time does the Westlands showroom close today?",
    "Hello, I sent the payment. Please confirm 🙏",
    "Do you have the sisal baskets in a bigger size?",
    "Is there a discount if I take two armchairs?",
    "Thank you, the cushions arrived and they look great!",
    "Could the rider come after 5pm? I'm at work until then.",
    "Please send me a photo of the brass lamp.",
    "How long does delivery to Nakuru take?",
    "Asante! When will the next sale be?",
    "Does the dinner set come with a warranty?",
    "Hi, can I change the colour on my order to charcoal?",
};

}  // namespace

// Seeded from std::random_device, so unlike the seed data, the messages differ from run to run.
demo_chatter::demo_chatter(app& a) : app_(a), rng_(std::random_device{}()) {}

demo_chatter::~demo_chatter() { stop(); }

std::optional<conversations::message> demo_chatter::once() {
  std::string organization_id, customer_id;
  {
    auto db = app_.db.acquire();
    auto st = db->prepare(
        "SELECT v.organization_id, v.customer_id FROM conversations v"
        " JOIN organizations o ON o.id = v.organization_id WHERE o.slug = ?1"
        " ORDER BY v.seq LIMIT 1 OFFSET ?2");
    auto count = db->prepare(
        "SELECT COUNT(*) FROM conversations v JOIN organizations o ON o.id = v.organization_id"
        " WHERE o.slug = ?1");
    count.bind_all(demo_slug);
    // Counting first keeps the random OFFSET within range. For example, a total of 40 gives an
    // offset from 0 to 39.
    const auto total = count.step() ? count.integer(0) : 0;
    if (total == 0) return std::nullopt;
    st.bind_all(demo_slug, static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(total)));
    // If rows disappear between the count and this query, the step finds nothing and no message is
    // sent.
    if (!st.step()) return std::nullopt;
    organization_id = st.text(0);
    customer_id = st.text(1);
  }
  conversations::inbound in;
  in.body = lines[rng_() % lines.size()];
  return conversations::receive(app_, organization_id, customer_id, in);
}

void demo_chatter::start(std::chrono::seconds every) {
  std::lock_guard lock(mutex_);
  // Does nothing while a thread is running or when the interval is not positive. After stop() has
  // joined the thread, start() can run again.
  if (thread_.joinable() || every.count() <= 0) return;
  stopping_ = false;
  thread_ = std::thread([this, every] {
    std::unique_lock lock(mutex_);
    // The predicate returns true once stopping_ is set, which ends the loop; a timeout returns
    // false and sends one message.
    while (!wake_.wait_for(lock, every, [this] { return stopping_; })) {
      // The lock is dropped while once() works on the database, so stop() can set stopping_
      // without waiting for the send to finish.
      lock.unlock();
      try {
        once();
      } catch (const std::exception& e) {
        // A busy database misses one message; the next one comes on time.
        std::cerr << "corvel-crm-service: demo chatter: " << e.what() << std::endl;
      }
      lock.lock();
    }
  });
}

void demo_chatter::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Waits for any message still being sent. After the join, thread_ is no longer joinable, so a
  // second stop() only sets the flag and notifies.
  if (thread_.joinable()) thread_.join();
}

}  // namespace corvel::seed
