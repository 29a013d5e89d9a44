// Fills a database for the dashboard and analytics benchmark: the demo organization, then as
// many more customers, orders and messages as asked. Messages go to one conversation per
// generated customer (up to 20,000), spread over the last 120 days, in the mix of directions
// and statuses a busy shop has.
//
//   corvel-bench-insights DB CUSTOMERS ORDERS MESSAGES
#include <charconv>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "db/migrations.hpp"
#include "db/sqlite.hpp"
#include "seed/demo.hpp"
#include "settings.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace {

// Accepts only a whole, non-negative decimal number: "12a" fails on the leftover character, "-3"
// fails the sign check, and a value too large for int fails through the error code.
bool whole(const std::string& text, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && ptr == text.data() + text.size() && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  int customers = 0;
  int orders = 0;
  int messages = 0;
  if (argc != 5 || !whole(argv[2], customers) || !whole(argv[3], orders) || !whole(argv[4], messages)) {
    std::cerr << "usage: corvel-bench-insights DB CUSTOMERS ORDERS MESSAGES\n";
    return 2;
  }
  try {
    using namespace corvel;
    // The seed functions take seconds; message times below are built from now * 1000 in
    // milliseconds.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto db = db::connection::open(argv[1]);
    db::migrate(db);
    settings s;
    // The demo users' passwords are hashed at the minimum cost.
    s.password_cost = auth::hash_cost::minimum;
    // A failed demo seed exits with status 1 and no message.
    if (!seed::seed_demo(db, s, now)) return 1;
    seed::add_bulk_customers(db, now, customers, 0x1A51'2026'0000'0019ULL);
    seed::add_bulk_orders(db, now, orders, 0x1A51'2026'0000'0020ULL);

    std::string org;
    {
      auto st = db.prepare("SELECT id FROM organizations WHERE slug = ?1");
      st.bind_all(std::string(seed::demo_slug));
      if (!st.step()) return 1;
      org = st.text(0);
    }
    std::vector<std::pair<std::string, std::string>> threads;  // conversation, customer
    std::mt19937_64 random(0x1A51'2026'0000'0021ULL);
    // Every conversation gets this same time as its creation, update and activity time.
    const auto stamp = iso_time_ms(now * 1000);
    {
      db::transaction tx(db);
      std::vector<std::string> customer_ids;
      {
        // At most 20,000 customers of the organization, taken in descending seq order.
        auto st = db.prepare("SELECT id FROM customers WHERE organization_id = ?1 ORDER BY seq DESC LIMIT 20000");
        st.bind_all(org);
        while (st.step()) customer_ids.push_back(st.text(0));
      }
      for (const auto& customer : customer_ids) {
        const auto id = ids::random_id();
        db.prepare(R"sql(
              INSERT INTO conversations (id, organization_id, customer_id, status, activity_at,
                created_at, updated_at)
              VALUES (?1, ?2, ?3, 'open', ?4, ?4, ?4))sql")
            .bind_all(id, org, customer, stamp)
            .run();
        threads.emplace_back(id, customer);
      }
      tx.commit();
    }
    // No customers means no conversation to hold messages, and the modulo below would divide by
    // zero.
    if (threads.empty()) return 1;
    // 120 days in milliseconds: 120 × 86,400,000 = 10,368,000,000.
    constexpr std::int64_t span_ms = 120LL * 24 * 60 * 60 * 1000;
    std::uniform_int_distribution<std::int64_t> age(0, span_ms);
    std::uniform_int_distribution<int> mix(0, 99);
    // Messages are written in transactions of up to 10,000. For example, 25,000 messages take
    // three: 10,000, 10,000 and 5,000.
    for (int done = 0; done < messages;) {
      db::transaction tx(db);
      for (int i = 0; i < 10'000 && done < messages; ++i, ++done) {
        // Round robin: message n goes to conversation n modulo the number of conversations.
        const auto& [conversation, customer] = threads[static_cast<std::size_t>(done) % threads.size()];
        // One roll from 0 to 99 sets both fields: 0–44 inbound and received (45%), 45–54 sent
        // (10%), 55–74 delivered (20%), 75–94 read (20%), and 95–99 failed (5%).
        const int roll = mix(random);
        const char* direction = roll < 45 ? "inbound" : "outbound";
        const char* status = roll < 45   ? "received"
                             : roll < 55 ? "sent"
                             : roll < 75 ? "delivered"
                             : roll < 95 ? "read"
                                         : "failed";
        db.prepare(R"sql(
              INSERT INTO messages (id, organization_id, conversation_id, customer_id, direction,
                message_type, body, status, created_at)
              VALUES (?1, ?2, ?3, ?4, ?5, 'text', 'Habari', ?6, ?7))sql")
            .bind_all(ids::random_id(), org, conversation, customer, std::string(direction), std::string(status),
                      iso_time_ms(now * 1000 - age(random)))
            .run();
      }
      tx.commit();
    }
    // Refreshes SQLite's query planner statistics after the bulk inserts.
    db.exec("ANALYZE");
    std::cout << "added " << customers << " customers, " << orders << " orders and " << messages << " messages to "
              << argv[1] << '\n';
  } catch (const std::exception& e) {
    std::cerr << "corvel-bench-insights: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
