// Fills a database for the product list benchmark: the demo organization, then as many more
// generated products as asked, four variants each, as the service itself would store them
// (search indexes and all).
//
//   corvel-bench-products DB COUNT
#include <charconv>
#include <chrono>
#include <iostream>
#include <string>

#include "db/migrations.hpp"
#include "db/sqlite.hpp"
#include "seed/demo.hpp"
#include "settings.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: corvel-bench-products DB COUNT\n";
    return 2;
  }
  int count = 0;
  const std::string count_text = argv[2];
  auto [ptr, ec] = std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  if (ec != std::errc{} || ptr != count_text.data() + count_text.size() || count < 0) {
    std::cerr << "COUNT must be a whole number\n";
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
    const int added = seed::add_bulk_products(db, now, count, 4, 0xB3AC'2026'0000'0015ULL);
    std::cout << "added " << added << " products to " << argv[1] << '\n';
  } catch (const std::exception& e) {
    std::cerr << "corvel-bench-products: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
