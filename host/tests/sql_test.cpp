// The SQL command set on real SQLite files.
#include "commands/sql.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/config.hpp"
#include "temp_folder.hpp"

namespace corvel::sql {
namespace {

namespace fs = std::filesystem;
using corvel::testing::temp_folder;

// The connection name as a page passes it: "sqlite:" followed by a file name inside the config
// folder.
constexpr const char* cache = "sqlite:cache.db";
// One row per (entity_type, cache_key). A repeated key replaces the payload and the timestamp
// instead of adding a row.
constexpr const char* upsert = R"(
  INSERT INTO cache_entries (entity_type, cache_key, payload_json, cached_at)
  VALUES (?, ?, ?, ?)
  ON CONFLICT(entity_type, cache_key) DO UPDATE SET
    payload_json = excluded.payload_json,
    cached_at = excluded.cached_at
)";

class SqlTest : public ::testing::Test {
 protected:
  // The config folder does not exist yet: the first load creates it.
  fs::path folder() const { return root_.path() / "config" / "com.nortessa.corvelcrm"; }
  // Each service gets the app's cache migrations for the single connection named cache.
  sql_service make_service() const { return sql_service(folder(), {{cache, app::cache_migrations()}}); }

  temp_folder root_;
};

// Records a failed select as a test failure and returns an empty array, so the caller can keep
// asserting.
json rows(sql_service& service, const std::string& query, const json& values = json::array()) {
  auto out = service.select(cache, query, values);
  EXPECT_TRUE(out.ok()) << (out ? "" : out.error().message);
  return out ? *out : json::array();
}

TEST_F(SqlTest, FirstLoadCreatesFolderFileAndTable) {
  auto service = make_service();
  ASSERT_FALSE(fs::exists(folder()));
  // load creates the config folder and the file, runs the migrations, and answers with the
  // connection name.
  auto loaded = service.load(cache);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ(*loaded, cache);
  EXPECT_TRUE(fs::is_regular_file(folder() / "cache.db"));
  EXPECT_EQ(rows(service, "SELECT name FROM sqlite_master WHERE name = 'cache_entries'").size(), 1U);
  // The database is opened in write-ahead-log mode, which the overlapping-writes test below relies
  // on.
  EXPECT_EQ(rows(service, "PRAGMA journal_mode"), json::parse(R"([{"journal_mode": "wal"}])"));
  // A kind never written reads as no row.
  EXPECT_TRUE(rows(service, "SELECT payload_json FROM cache_entries WHERE entity_type = ? AND cache_key = ?",
                   {"customers", "default"})
                  .empty());
}

TEST_F(SqlTest, ValuesBindByTheirJsonType) {
  auto service = make_service();
  ASSERT_TRUE(service.load(cache).ok());
  ASSERT_TRUE(service.execute(cache, "CREATE TABLE probe (i INTEGER, t TEXT, r REAL, a)", json::array()).ok());

  struct binding {
    json value;
    const char* integer_column;  // typeof() in each column after the insert
    const char* text_column;
    const char* untyped_column;
    json read_back_from_integer_column;
  };
  // The untyped column keeps what was bound: numbers arrive as real, booleans, objects and arrays
  // as their JSON text, and null as null. The INTEGER column turns whole reals back into integers,
  // and the TEXT column turns numbers into text.
  const std::vector<binding> table{
      {nullptr, "null", "null", "null", nullptr},
      {"Savanna", "text", "text", "text", "Savanna"},
      {42, "integer", "text", "real", 42},
      {1733999999123, "integer", "text", "real", 1733999999123},
      {2.5, "real", "text", "real", 2.5},
      {true, "text", "text", "text", "true"},
      {json::parse(R"({"a":[1,"x"]})"), "text", "text", "text", R"({"a":[1,"x"]})"},
      {json::array({1, 2}), "text", "text", "text", "[1,2]"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.value.dump());
    ASSERT_TRUE(service.execute(cache, "DELETE FROM probe", json::array()).ok());
    auto inserted = service.execute(cache, "INSERT INTO probe (i, t, r, a) VALUES (?, ?, ?, ?)",
                                    json::array({c.value, c.value, c.value, c.value}));
    ASSERT_TRUE(inserted.ok()) << inserted.error().message;
    // The first element of execute's answer is the number of rows changed.
    EXPECT_EQ((*inserted)[0], 1);
    const auto got = rows(service, "SELECT typeof(i) AS ti, typeof(t) AS tt, typeof(a) AS ta, i FROM probe");
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0]["ti"], c.integer_column);
    EXPECT_EQ(got[0]["tt"], c.text_column);
    EXPECT_EQ(got[0]["ta"], c.untyped_column);
    EXPECT_EQ(got[0]["i"], c.read_back_from_integer_column);
  }
  // Columns come back in the order the query names them, integers as JSON integers.
  const auto ordered = rows(service, "SELECT 'x' AS zeta, 7 AS alpha, NULL AS mid");
  // Column order follows the query rather than being sorted by name.
  EXPECT_EQ(ordered[0].dump(), R"({"zeta":"x","alpha":7,"mid":null})");
}

TEST_F(SqlTest, MigrationRunsOncePerFileAcrossLoads) {
  // Without IF NOT EXISTS, running this twice would fail: a second load proves it did not.
  const std::vector<migration> once{{1, "create_once", "CREATE TABLE once (a INTEGER);"},
                                    {2, "seed_once", "INSERT INTO once VALUES (1);"}};
  {
    sql_service first(folder(), {{cache, once}});
    ASSERT_TRUE(first.load(cache).ok());
    ASSERT_TRUE(first.close(std::string(cache)).ok());
    ASSERT_TRUE(first.load(cache).ok()) << "the list is consumed by the first load of a run";
  }
  // A new service is a new run: it finds both migrations recorded in the file and applies neither
  // again, so the seed row stays single.
  sql_service second(folder(), {{cache, once}});
  auto loaded = second.load(cache);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ(rows(second, "SELECT count(*) AS n FROM once")[0]["n"], 1);
  const auto book = rows(second,
                         "SELECT version, description, success, length(checksum) AS sum, execution_time >= 0 "
                         "AS timed, installed_on FROM schema_migrations ORDER BY version");
  ASSERT_EQ(book.size(), 2U);
  EXPECT_EQ(book[0]["version"], 1);
  EXPECT_EQ(book[0]["description"], "create_once");
  EXPECT_EQ(book[0]["success"], 1);
  // The checksum is stored as 64 characters, each migration is timed, and its install time is
  // stored as text.
  EXPECT_EQ(book[0]["sum"], 64);
  EXPECT_EQ(book[0]["timed"], 1);
  EXPECT_TRUE(book[0]["installed_on"].is_string());
}

TEST_F(SqlTest, CacheMigrationIsRecordedOnce) {
  for (int run = 0; run < 2; ++run) {
    auto service = make_service();
    ASSERT_TRUE(service.load(cache).ok());
    const auto book = rows(service, "SELECT version, description FROM schema_migrations");
    EXPECT_EQ(book, json::parse(R"([{"version": 1, "description": "create_cache_entries"}])"));
  }
}

TEST_F(SqlTest, ChangedMigrationScriptIsRefused) {
  {
    sql_service first(folder(), {{cache, {{1, "create", "CREATE TABLE a (x);"}}}});
    ASSERT_TRUE(first.load(cache).ok());
  }
  // Same version and description but a different script: load refuses instead of running or
  // skipping it.
  sql_service second(folder(), {{cache, {{1, "create", "CREATE TABLE b (x);"}}}});
  auto loaded = second.load(cache);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().message, "migration 1 (create) was applied from a different script");
}

TEST_F(SqlTest, FailedMigrationFailsEveryLoadOfTheRun) {
  // The failed migration's SQLite error is kept and returned by every later load in the same
  // service, and the connection stays unusable.
  sql_service service(folder(), {{cache, {{1, "broken", "CREATE TABLE;"}}}});
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto loaded = service.load(cache);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().message, R"(migration 1 (broken) failed: near ";": syntax error)");
  }
  EXPECT_FALSE(service.select(cache, "SELECT 1", json::array()).ok());
}

TEST_F(SqlTest, UpsertKeepsOneRowWithTheNewerPayload) {
  auto service = make_service();
  ASSERT_TRUE(service.load(cache).ok());
  ASSERT_TRUE(service.execute(cache, upsert, {"customers", "default", R"([{"id":"c1"}])", 1000}).ok());
  ASSERT_TRUE(service.execute(cache, upsert, {"customers", "default", R"([{"id":"c2"}])", 2000}).ok());
  ASSERT_TRUE(service.execute(cache, upsert, {"orders", "default", "[]", 1500}).ok());
  // After two upserts on customers/default, only the second payload and timestamp 2000 remain.
  // orders is a separate row.
  EXPECT_EQ(rows(service, "SELECT entity_type, payload_json, cached_at FROM cache_entries ORDER BY entity_type"),
            json::parse(R"([{"entity_type": "customers", "payload_json": "[{\"id\":\"c2\"}]", "cached_at": 2000},
                            {"entity_type": "orders", "payload_json": "[]", "cached_at": 1500}])"));
}

TEST_F(SqlTest, NamesThatWouldLeaveTheFolderAreRefused) {
  auto service = make_service();
  // Refused names include a missing prefix, an empty name, absolute and parent paths, nested
  // folders, backslashes, drive letters, ".." even inside a name, and another scheme. The NUL case
  // uses the length constructor so the string keeps its embedded NUL and all 10 characters.
  for (const std::string& name :
       std::vector<std::string>{"cache.db", "sqlite:", "sqlite:/etc/passwd", "sqlite:../cache.db",
                                "sqlite:nested/cache.db", "sqlite:..\\cache.db", "sqlite:C:\\Users\\x.db",
                                "sqlite:cache..db", std::string("sqlite:a\0b", 10), "postgres:cache.db"}) {
    SCOPED_TRACE(name);
    auto loaded = service.load(name);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().message, "invalid connection name \"" + name +
                                          "\": expected sqlite:<file name> inside the application's config folder");
  }
  // A refused name is rejected before the config folder is created. Only the valid load that
  // follows creates it.
  EXPECT_FALSE(fs::exists(folder())) << "a refused name creates nothing";
  ASSERT_TRUE(service.load("sqlite:other.db").ok());
  EXPECT_TRUE(fs::is_regular_file(folder() / "other.db"));
}

TEST_F(SqlTest, ErrorTextsNameTheProblem) {
  auto service = make_service();
  // Before load, every call fails with a message naming the connection.
  auto never = service.select(cache, "SELECT 1", json::array());
  ASSERT_FALSE(never.ok());
  EXPECT_EQ(never.error().message, "database sqlite:cache.db is not loaded");

  ASSERT_TRUE(service.load(cache).ok());
  const std::vector<std::pair<std::string, std::string>> table{
      {"SELEC 1", R"(near "SELEC": syntax error)"},
      {"SELECT * FROM nowhere", "no such table: nowhere"},
      {"INSERT INTO cache_entries (entity_type) VALUES ('x')", "NOT NULL constraint failed: cache_entries.cache_key"},
      // Reaching another file through the database would undo the folder confinement.
      {"ATTACH DATABASE '/tmp/elsewhere.db' AS elsewhere", "not authorized"},
      {"VACUUM INTO '/tmp/elsewhere.db'", "authorization denied"},
  };
  for (const auto& [query, message] : table) {
    SCOPED_TRACE(query);
    auto failed = service.execute(cache, query, json::array());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, message);
  }
  // A mismatch between placeholders and values is reported with both counts instead of binding
  // nulls.
  auto short_values = service.select(cache, "SELECT ? AS a, ? AS b", json::array({1}));
  ASSERT_FALSE(short_values.ok());
  EXPECT_EQ(short_values.error().message, "the query has 2 placeholders but 1 values were given");
}

TEST_F(SqlTest, OverlappingWritesAndReadsAllSucceed) {
  auto service = make_service();
  ASSERT_TRUE(service.load(cache).ok());
  // Six writers each make 40 upserts on their own keys and 40 on one shared key. That gives 6 × 40
  // = 240 own rows plus 1 shared row, so the final count is 241.
  constexpr int writers = 6;
  constexpr int writes = 40;
  std::atomic<int> failures{0};
  std::string first_error;
  std::mutex error_mutex;
  std::vector<std::jthread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < writes; ++i) {
        // Every writer hits the shared key too, so writes really contend.
        auto own = service.execute(cache, upsert, {"kind" + std::to_string(w), std::to_string(i), "{}", i});
        auto shared = service.execute(cache, upsert, {"shared", "default", std::to_string(w), i});
        auto read = service.select(cache, "SELECT count(*) AS n FROM cache_entries", json::array());
        for (const auto* r : {&own, &shared}) {
          if (!r->ok()) {
            ++failures;
            const std::lock_guard lock(error_mutex);
            first_error = r->error().message;
          }
        }
        if (!read.ok()) {
          ++failures;
        }
      }
    });
  }
  // Clearing the vector joins every jthread before the counts are checked.
  threads.clear();
  EXPECT_EQ(failures.load(), 0) << first_error;
  EXPECT_EQ(rows(service, "SELECT count(*) AS n FROM cache_entries")[0]["n"], writers * writes + 1);
}

TEST_F(SqlTest, CommandsTakeNamedArgumentsAndAnswerTheirShapes) {
  auto service = make_service();
  command_registry registry;
  ASSERT_TRUE(register_sql_commands(registry, service).ok());
  const auto call = [&registry](const char* name, const json& args) { return registry.find(name)->run(args); };

  EXPECT_EQ(*call("plugin:sql|load", {{"db", cache}}), cache);
  auto inserted = call("plugin:sql|execute", {{"db", cache}, {"query", upsert}, {"values", {"k", "d", "[]", 1}}});
  ASSERT_TRUE(inserted.ok()) << inserted.error().message;
  // The answer is [rows changed, 1]. After the DELETE that matches nothing it is [0, 1], so the
  // second element does not reset.
  EXPECT_EQ(*inserted, json::array({1, 1}));
  // Absent values are an empty list.
  EXPECT_EQ(*call("plugin:sql|execute", {{"db", cache}, {"query", "DELETE FROM cache_entries WHERE 0"}}),
            json::array({0, 1}));
  EXPECT_EQ(*call("plugin:sql|select", {{"db", cache}, {"query", "SELECT cache_key FROM cache_entries"}}),
            json::parse(R"([{"cache_key": "d"}])"));
  // A missing "query" is a type error naming the argument.
  EXPECT_EQ(call("plugin:sql|select", {{"db", cache}}).error().message,
            R"(plugin:sql|select: "query" must be a string)");
  EXPECT_EQ(call("plugin:sql|execute", {{"db", cache}, {"query", "SELECT 1"}, {"values", "x"}}).error().message,
            R"(plugin:sql|execute: "values" must be an array)");
  // close answers true when the connection was open and false when it was not, so a second close
  // is not an error.
  EXPECT_EQ(*call("plugin:sql|close", {{"db", cache}}), true);
  EXPECT_EQ(*call("plugin:sql|close", {{"db", cache}}), false);
  EXPECT_EQ(call("plugin:sql|select", {{"db", cache}, {"query", "SELECT 1"}}).error().message,
            "database sqlite:cache.db is not loaded");
  ASSERT_TRUE(call("plugin:sql|load", {{"db", cache}}).ok());
  ASSERT_TRUE(call("plugin:sql|load", {{"db", "sqlite:second.db"}}).ok());
  // With no "db" argument, close shuts every loaded connection, here both cache and second.db.
  EXPECT_EQ(*call("plugin:sql|close", json::object()), true) << "no name closes every database";
  EXPECT_EQ(*call("plugin:sql|close", json::object()), false);
}

}  // namespace
}  // namespace corvel::sql
