// Fills a database for the segment and automation benchmark: the demo organization, then as
// many more generated customers and orders as asked, as the service itself would store them.
//
//   corvel-bench-segments DB CUSTOMERS ORDERS
#include <charconv>
#include <chrono>
#include <iostream>
#include <string>

#include "db/migrations.hpp"
#include "db/sqlite.hpp"
#include "seed/demo.hpp"
#include "settings.hpp"

namespace {

bool whole(const std::string& text, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && ptr == text.data() + text.size() && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  int customers = 0;
  int orders = 0;
  if (argc != 4 || !whole(argv[2], customers) || !whole(argv[3], orders)) {
    std::cerr << "usage: corvel-bench-segments DB CUSTOMERS ORDERS\n";
    return 2;
  }
  try {
    using namespace corvel;
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto db = db::connection::open(argv[1]);
    db::migrate(db);
    settings s;
    s.password_cost = auth::hash_cost::minimum;
    if (!seed::seed_demo(db, s, now)) return 1;
    const int added_customers = seed::add_bulk_customers(db, now, customers, 0x5E61'2026'0000'0016ULL);
    const int added_orders = seed::add_bulk_orders(db, now, orders, 0x5E61'2026'0000'0017ULL);
    db.exec("ANALYZE");
    std::cout << "added " << added_customers << " customers and " << added_orders << " orders to " << argv[1] << '\n';
  } catch (const std::exception& e) {
    std::cerr << "corvel-bench-segments: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
