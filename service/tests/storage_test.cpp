// The storage layer on a real SQLite file: migrations, transactions, the demo seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "db/migrations.hpp"
#include "db/sqlite.hpp"
#include "domains/registry.hpp"
#include "seed/demo.hpp"
#include "support/test_service.hpp"

namespace corvel::testing {
namespace {

// Gives each test its own directory under /tmp. The destructor deletes it with everything in it,
// including files SQLite creates beside a database, such as the WAL file.
class temp_folder {
 public:
  temp_folder() {
    char pattern[] = "/tmp/corvel-storage-XXXXXX";
    // mkdtemp fills in the six X's inside pattern itself; the result is copied into path_ before
    // pattern goes out of scope.
    path_ = mkdtemp(pattern);
  }
  ~temp_folder() { std::filesystem::remove_all(path_); }
  [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::int64_t scalar(db::connection& db, const std::string& sql) {
  auto st = db.prepare(sql);
  st.step();
  return st.integer(0);
}

TEST(Storage, MigrationsRunOnceInWalMode) {
  temp_folder dir;
  auto db = db::connection::open(dir.file("crm.db"));
  db::migrate(db);
  // The second run must apply nothing. The count below matches the number of steps only if no step
  // was recorded twice.
  db::migrate(db);
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM schema_migrations"),
            static_cast<std::int64_t>(domains::schema_steps().size()));
  // journal_mode is read as text and foreign_keys as an integer; both must already have been set
  // by open or migrate.
  auto mode = db.prepare("PRAGMA journal_mode");
  mode.step();
  EXPECT_EQ(mode.text(0), "wal");
  EXPECT_EQ(scalar(db, "PRAGMA foreign_keys"), 1);
}

TEST(Storage, DomainStepsRunInVersionOrderAndADuplicateVersionStopsBeforeAnyRuns) {
  temp_folder dir;
  auto db = db::connection::open(dir.file("crm.db"));
  // Given out of order, as two domains' lists would be: the table comes before its index.
  const db::migration steps[] = {
      {2, "index", "CREATE INDEX things_name ON things(name);"},
      {1, "table", "CREATE TABLE things (name TEXT);"},
  };
  // migrate sorts by version before running. Run in the given order, the index would fail because
  // the things table would not yet exist.
  db::migrate(db, steps);
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'things_name'"), 1);

  const db::migration clash[] = {
      {3, "one", "CREATE TABLE three_a (x);"},
      {3, "other", "CREATE TABLE three_b (x);"},
  };
  // Two steps sharing version 3 throw logic_error. The checks that follow show that neither table
  // was created and the recorded maximum stays at 2.
  EXPECT_THROW(db::migrate(db, clash), std::logic_error);
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'three_%'"), 0);
  EXPECT_EQ(scalar(db, "SELECT MAX(version) FROM schema_migrations"), 2);

  // The service's own steps: every domain's, numbered once each.
  std::vector<int> versions;
  for (const auto& step : domains::schema_steps()) versions.push_back(step.version);
  // adjacent_find compares neighbours only, so this proves versions unique only while schema_steps
  // lists them sorted.
  EXPECT_TRUE(std::adjacent_find(versions.begin(), versions.end()) == versions.end());
  EXPECT_GE(versions.size(), 5u);
}

TEST(Storage, ATransactionThatIsNotCommittedLeavesNoTrace) {
  temp_folder dir;
  auto db = db::connection::open(dir.file("crm.db"));
  db::migrate(db);
  try {
    // Both rows use slug 'aaa', so the second insert throws a unique violation. commit is never
    // reached, and the transaction is destroyed during unwinding.
    db::transaction tx(db);
    db.prepare(
          "INSERT INTO organizations (id, name, slug, created_at) VALUES ('o1', 'A', 'aaa', 'now')")
        .run();
    db.prepare(
          "INSERT INTO organizations (id, name, slug, created_at) VALUES ('o2', 'B', 'aaa', 'now')")
        .run();
    tx.commit();
    FAIL() << "the duplicate slug should have been refused";
  } catch (const db::error& e) {
    EXPECT_TRUE(e.is_unique_violation()) << e.what();
  }
  // Zero rows shows the first insert was rolled back as well.
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM organizations"), 0);
}

TEST(Storage, TheSameQueryCanRunNestedInsideItself) {
  auto db = db::connection::open(":memory:");
  db.exec("CREATE TABLE n (v INTEGER); INSERT INTO n VALUES (1), (2), (3);");
  const char* sql = "SELECT v FROM n WHERE v >= ?1 ORDER BY v";
  std::int64_t pairs = 0;
  auto outer = db.prepare(sql);
  outer.bind_all(2);
  while (outer.step()) {
    // A second statement from identical SQL must not disturb the outer one. Outer rows 2 and 3
    // give inner counts of 2 and 1.
    auto inner = db.prepare(sql);
    inner.bind_all(outer.integer(0));
    while (inner.step()) ++pairs;
  }
  EXPECT_EQ(pairs, 3);  // (2,2), (2,3), (3,3)
}

TEST(Storage, TheDemoSeedIsDeterministicAndAddedOnce) {
  temp_folder dir;
  auto first = db::connection::open(dir.file("a.db"));
  auto second = db::connection::open(dir.file("b.db"));
  settings s;
  // The lowest hash cost keeps hashing the seeded users' passwords fast.
  s.password_cost = auth::hash_cost::minimum;
  // Each database gets two seeds at different times. The second seed still reports true, but the
  // counts below show it added no rows.
  for (auto* db : {&first, &second}) {
    db::migrate(*db);
    EXPECT_TRUE(seed::seed_demo(*db, s, 1'767'225'600));
    EXPECT_TRUE(seed::seed_demo(*db, s, 1'767'312'000));  // a later run adds nothing
  }
  // group_concat over the ordered subquery turns every id into one string, so the two databases
  // compare in a single check.
  const std::string ids =
      "SELECT group_concat(id, ',') FROM (SELECT id FROM memberships ORDER BY id)";
  auto a = first.prepare(ids);
  auto b = second.prepare(ids);
  ASSERT_TRUE(a.step() && b.step());
  EXPECT_EQ(a.text(0), b.text(0));
  EXPECT_EQ(scalar(first, "SELECT COUNT(*) FROM memberships"), 11);
  EXPECT_EQ(scalar(first, "SELECT COUNT(*) FROM organizations"), 1);
}

TEST(Storage, TheSeedLeavesAnOrganizationItDidNotCreateAlone) {
  temp_folder dir;
  auto db = db::connection::open(dir.file("crm.db"));
  db::migrate(db);
  db.exec(
      "INSERT INTO organizations (id, name, slug, created_at) VALUES ('x', 'Other', "
      "'savanna-home', 'now')");
  settings s;
  s.password_cost = auth::hash_cost::minimum;
  // The demo slug is already taken by a row with another id. The seed refuses with false and
  // creates no users.
  EXPECT_FALSE(seed::seed_demo(db, s, 1'767'225'600));
  EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM users"), 0);
}

}  // namespace
}  // namespace corvel::testing
