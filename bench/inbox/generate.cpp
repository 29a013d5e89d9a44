// Fills a database for the inbox benchmark: the demo organization, then more customers and
// conversations until the inbox holds CONVERSATIONS of them, two of which (the newest, at the
// top of the list) hold THREAD messages each, written as the service itself stores them.
//
//   corvel-bench-inbox DB CONVERSATIONS THREAD
//
// Prints each long thread as "thread <conversation id> <customer name>". A long thread begins
// with "Habari! This is where our conversation began." and ends with the customer's
// "Newest message of <customer name>", so a benchmark can tell when either end is on screen.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "db/migrations.hpp"
#include "db/sqlite.hpp"
#include "domains/conversations/repository.hpp"
#include "seed/demo.hpp"
#include "settings.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace {

using namespace corvel;

bool whole_number(const char* text, int& out) {
  const std::string s = text;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && ptr == s.data() + s.size() && out >= 0;
}

std::int64_t count_of(db::connection& db, const std::string& sql, const std::string& org) {
  auto st = db.prepare(sql);
  st.bind_all(org);
  st.step();
  return st.integer(0);
}

// What a customer and the shop say to each other, short and long, so the bubbles differ in
// height as they do in a real thread.
constexpr std::array customer_lines{
    "Hello, is the Lamu teak bench still in stock?",
    "Sawa, thank you.",
    "Can you deliver to Ruiru on Saturday? I am home from 10am, the gate is the green one after "
    "the petrol station. Please call when the rider is at the stage so I can come out.",
    "How much is delivery to Kilimani?",
    "I paid through M-Pesa, the code is in my earlier message.",
    "The cushions arrived but one cover has a small tear along the zip. Could you swap it when "
    "you bring the side table next week?\nI will keep the packaging until then.",
    "👍",
    "Which colours does the corner sofa come in?",
};
constexpr std::array shop_lines{
    "Yes, it is in stock at our Westlands showroom.",
    "Delivery to Kilimani is KES 800 and leaves the showroom every weekday at 2pm.",
    "Thank you, payment received! Your order is confirmed and will be packed today.",
    "We can deliver on Saturday between 10am and 1pm. The rider will call you from the stage.",
    "Asante! We will swap the cover when the side table comes. Sorry about the trouble; the "
    "replacement is checked before it leaves.",
    "It comes in grey, olive, rust and sand. I have sent the fabric swatches as photos.",
};

conversations::message line(const conversations::conversation& c, std::int64_t at_ms, bool from_customer,
                            const std::string& body, std::mt19937_64& rng) {
  conversations::message m;
  m.id = ids::seeded_id(rng);
  m.organization_id = c.organization_id;
  m.conversation_id = c.id;
  m.customer_id = c.customer_id;
  m.message_type = "text";
  m.body = body;
  m.simulated = true;
  m.created_at = iso_time_ms(at_ms);
  if (from_customer) {
    m.direction = "inbound";
    m.status = "received";
  } else {
    m.direction = "outbound";
    m.status = "read";
    m.sent_at = iso_time_ms(at_ms + 1000);
    m.delivered_at = iso_time_ms(at_ms + 2500);
    m.read_at = iso_time_ms(at_ms + 60'000);
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: corvel-bench-inbox DB CONVERSATIONS THREAD\n";
    return 2;
  }
  int wanted = 0;
  int thread_length = 0;
  if (!whole_number(argv[2], wanted) || !whole_number(argv[3], thread_length) || thread_length < 2) {
    std::cerr << "CONVERSATIONS and THREAD must be whole numbers (THREAD at least 2)\n";
    return 2;
  }
  try {
    const auto now_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const auto now = now_ms / 1000;
    auto db = db::connection::open(argv[1]);
    db::migrate(db);
    settings s;
    s.password_cost = auth::hash_cost::minimum;
    if (!seed::seed_demo(db, s, now)) return 1;

    std::string org;
    {
      auto st = db.prepare("SELECT id FROM organizations WHERE slug = ?1");
      st.bind_all(seed::demo_slug);
      if (!st.step()) return 1;
      org = st.text(0);
    }
    const std::string count_sql = "SELECT COUNT(*) FROM conversations WHERE organization_id = ?1";
    const auto held = count_of(db, count_sql, org);
    const auto free_customers = count_of(db,
                                         "SELECT COUNT(*) FROM customers c WHERE organization_id = "
                                         "?1 AND NOT EXISTS (SELECT 1 FROM conversations v WHERE "
                                         "v.customer_id = c.id)",
                                         org);
    const auto to_add = std::max<std::int64_t>(0, wanted - held);
    if (to_add > free_customers)
      seed::add_bulk_customers(db, now, static_cast<int>(to_add - free_customers), 0xB3AC'2026'0000'0013ULL);

    std::vector<std::pair<std::string, std::string>> customers;  // id, name
    {
      auto st = db.prepare(
          "SELECT id, display_name FROM customers c WHERE organization_id = ?1 AND NOT EXISTS "
          "(SELECT 1 FROM conversations v WHERE v.customer_id = c.id) ORDER BY seq LIMIT ?2");
      st.bind_all(org, to_add);
      while (st.step()) customers.emplace_back(st.text(0), st.text(1));
    }

    std::mt19937_64 rng(0xB3AC'2026'0000'0014ULL);
    db::transaction tx(db);
    for (std::size_t i = 0; i < customers.size(); ++i) {
      conversations::conversation c;
      c.id = ids::seeded_id(rng);
      c.organization_id = org;
      c.customer_id = customers[i].first;
      c.status = i % 7 == 0 ? "pending" : i % 5 == 0 ? "resolved" : "open";
      // The two long threads are the newest; the rest spread over the ninety days before.
      const bool long_thread = i < 2;
      const std::int64_t last_ms =
          long_thread ? now_ms - static_cast<std::int64_t>(i + 1) * 60'000
                      : now_ms - 3'600'000 - static_cast<std::int64_t>(i) * (90LL * 86'400'000 / (to_add + 1));
      const auto first_ms = last_ms - (long_thread ? thread_length : 1) * 180'000LL;
      c.created_at = c.updated_at = iso_time_ms(first_ms);
      c.activity_at = iso_time_ms(last_ms);
      c.unread_count = !long_thread && i % 3 == 0 ? 1 : 0;
      conversations::insert(db, c);

      const int length = long_thread ? thread_length : 1;
      std::string last_body;
      for (int n = 0; n < length; ++n) {
        // The first message of a long thread is one the benchmark knows; the last is the
        // customer's, so the reply window is open.
        const bool from_customer = n == length - 1 || rng() % 2 == 0;
        std::string body = n == 0 && long_thread ? "Habari! This is where our conversation began."
                           : from_customer       ? customer_lines[rng() % customer_lines.size()]
                                                 : shop_lines[rng() % shop_lines.size()];
        if (long_thread && n == length - 1) body = "Newest message of " + customers[i].second;
        auto m = line(c, last_ms - (length - 1 - n) * 180'000LL, from_customer, body, rng);
        conversations::insert(db, m);
        last_body = body;
      }
      c.last_message_preview = last_body;
      c.last_message_at = iso_time_ms(last_ms);
      conversations::save(db, c);
      if (long_thread) std::cout << "thread " << c.id << ' ' << customers[i].second << '\n';
    }
    tx.commit();
    std::cout << "conversations " << count_of(db, count_sql, org) << '\n';
  } catch (const std::exception& e) {
    std::cerr << "corvel-bench-inbox: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
