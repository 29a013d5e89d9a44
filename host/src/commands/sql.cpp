/*
 * Backs the plugin:sql commands with SQLite files confined to one folder. load maps a name to a
 * file, opens a first connection and applies that name's pending migrations, one transaction each,
 * recording version and SHA-256 checksum in bookkeeping_table. Only then does it register a
 * database that pools up to max_connections connections. execute and select look the database up,
 * borrow a connection through with_connection, run every statement of the query with the JSON
 * values bound in placeholder order, and shape the outcome. A database erased by close lives on
 * through the shared pointers its outstanding leases hold.
 */
#include "commands/sql.hpp"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <system_error>
#include <utility>

#include "shell/handle.hpp"

namespace corvel::sql {
namespace {

namespace fs = std::filesystem;

using connection = handle<sqlite3, sqlite3_close_v2>;
using statement = handle<sqlite3_stmt, sqlite3_finalize>;

constexpr std::string_view scheme_prefix = "sqlite:";
// A connection that finds the file locked keeps retrying for up to five seconds before the
// statement fails as busy.
constexpr int busy_timeout_ms = 5000;
// Counts every connection of one database, lent or idle, including the first one that load opened.
constexpr std::size_t max_connections = 4;

// The page may run any statement on its own database, but not reach other files through
// it: attaching another file would undo the confinement of database names to one folder.
int authorize(void* /*unused*/, int action, const char* /*a*/, const char* /*b*/, const char* /*db*/,
              const char* /*trigger*/) {
  // SQLITE_DENY makes preparing an ATTACH or DETACH fail with an authorization error; every other
  // action is allowed.
  return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

// NOMUTEX gives the connection no lock of its own; the pool lends each connection to one caller at
// a time.
result<connection> open_connection(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The handle is taken before rc is checked because a failed open can still yield a connection
  // object, which supplies the error text and is then released.
  connection db(raw);
  if (rc != SQLITE_OK) {
    return fail(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
  }
  sqlite3_busy_timeout(db.get(), busy_timeout_ms);
  char* message = nullptr;
  // WAL lets the pool's connections read while another writes, and foreign keys are enabled here
  // because SQLite enforces them per connection.
  if (sqlite3_exec(db.get(), "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;",
                   nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : sqlite3_errmsg(db.get());
    sqlite3_free(message);
    return fail(std::move(text));
  }
  // From here on, every statement prepared on this connection passes through authorize.
  sqlite3_set_authorizer(db.get(), authorize, nullptr);
  return db;
}

result<void> exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return fail(std::move(text));
  }
  return success();
}

// Maps a JSON value onto parameter `index`; text is bound SQLITE_TRANSIENT so SQLite copies it,
// which the local string built in the last branch needs because it dies on return.
result<void> bind(sqlite3* db, sqlite3_stmt* stmt, int index, const json& value) {
  int rc = SQLITE_OK;
  if (value.is_null()) {
    rc = sqlite3_bind_null(stmt, index);
  } else if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else if (value.is_number()) {
    // Numbers bind as floating point; a column's INTEGER affinity stores an integral value
    // as an integer again.
    rc = sqlite3_bind_double(stmt, index, value.get<double>());
  } else {
    // Booleans, arrays and objects bind as compact JSON text, e.g. true as "true" and [1,2] as
    // "[1,2]"; invalid UTF-8 is replaced instead of throwing.
    const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) {
    return fail(sqlite3_errmsg(db));
  }
  return success();
}

// Text is copied by its byte count so embedded NULs survive; a blob becomes an array of byte
// numbers, e.g. x'0aff' gives [10,255], and NULL gives null.
json column_value(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt, column);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
      const auto* text = sqlite3_column_text(stmt, column);
      return std::string(reinterpret_cast<const char*>(text),  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
      json out = json::array();
      for (std::size_t i = 0; i < size; ++i) {
        out.push_back(bytes[i]);  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
      }
      return out;
    }
    default:
      return nullptr;
  }
}

// True for empty text too, so a query ending in "; \n" does not prepare another statement;
// comments are not blank and are left to the null-statement case in run.
bool only_blank(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ';'; });
}

// rows gathers the rows of every statement in the query; changes sums the writing statements only.
struct outcome {
  json rows = json::array();
  std::int64_t changes = 0;
};

std::string placeholder_mismatch(std::size_t placeholders, std::size_t values) {
  return "the query has " + std::to_string(placeholders) + " placeholders but " + std::to_string(values) +
         " values were given";
}

// Binds values[first] through values[first+count-1] to parameters 1 through count.
result<void> bind_all(sqlite3* db, sqlite3_stmt* stmt, const json& values, std::size_t first, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (auto bound = bind(db, stmt, static_cast<int>(i + 1), values[first + i]); !bound) {
      return bound;
    }
  }
  return success();
}

/// Steps one statement to its end, adding the rows it yields.
result<void> step_all(sqlite3* db, sqlite3_stmt* stmt, json& rows) {
  // Rows are objects keyed by column name, so a repeated name keeps the later value: SELECT 1 AS
  // a, 2 AS a yields {"a":2}.
  const int columns = sqlite3_column_count(stmt);
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
      return success();
    }
    if (rc != SQLITE_ROW) {
      // Any other code, such as busy after the timeout or a constraint failure, ends with the
      // connection's message; run then fails, discarding rows already gathered.
      return fail(sqlite3_errmsg(db));
    }
    json row = json::object();
    for (int c = 0; c < columns; ++c) {
      row[sqlite3_column_name(stmt, c)] = column_value(stmt, c);
    }
    rows.push_back(std::move(row));
  }
}

/// Runs every statement of `query` in order; the values are consumed by their placeholders
/// in the same order.
result<outcome> run(sqlite3* db, const std::string& query, const json& values) {
  // Trace: "INSERT INTO t VALUES (?); SELECT ?" with [1,2] binds 1 to the insert (not last, 0+1 ≤
  // 2), then 2 to the select (last, 1+1 = 2), so both statements consume exactly the values given.
  outcome out;
  std::size_t next_value = 0;
  std::string_view rest = query;
  while (!only_blank(rest)) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // Only the first statement of rest is compiled; tail marks where the next one begins.
    if (sqlite3_prepare_v2(db, rest.data(), static_cast<int>(rest.size()), &raw, &tail) != SQLITE_OK) {
      return fail(sqlite3_errmsg(db));
    }
    const statement stmt(raw);
    rest.remove_prefix(static_cast<std::size_t>(tail - rest.data()));
    if (!stmt) {
      continue;  // a comment
    }
    const auto wanted = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt.get()));
    const bool last = only_blank(rest);
    // Checked before binding: an earlier statement may not run past the values, and the last must
    // use up exactly what remains.
    if (next_value + wanted > values.size() || (last && next_value + wanted != values.size())) {
      return fail(placeholder_mismatch(next_value + wanted, values.size()));
    }
    if (auto bound = bind_all(db, stmt.get(), values, next_value, wanted); !bound) {
      return std::move(bound).error();
    }
    next_value += wanted;
    if (auto stepped = step_all(db, stmt.get(), out.rows); !stepped) {
      return std::move(stepped).error();
    }
    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE, so a following
    // SELECT would add it a second time without this test.
    if (sqlite3_stmt_readonly(stmt.get()) == 0) {
      out.changes += sqlite3_changes64(db);
    }
  }
  // Catches queries whose final part is not a statement: "SELECT 1; -- note" with [5] binds
  // nothing, the comment ends the loop, and 0 ≠ 1 fails; an empty query with [] succeeds with no
  // rows.
  if (next_value != values.size()) {
    return fail(placeholder_mismatch(next_value, values.size()));
  }
  return out;
}

// Any change to the script's bytes, even whitespace, changes this hex digest, so a load whose
// script differs from an applied one fails when the stored checksum is compared.
std::string checksum(const std::string& sql) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(
      digest.data(),
      reinterpret_cast<const unsigned char*>(sql.data()),  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
      sql.size());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return {hex.data()};
}

result<void> apply_migration(sqlite3* db, const migration& m) {
  // IMMEDIATE takes the write lock at once, so the recorded check, the script and its record all
  // happen with no other connection or process writing in between.
  if (auto begun = exec(db, "BEGIN IMMEDIATE"); !begun) {
    return begun;
  }
  // Rolls back, ignoring any failure of the rollback itself, and hands the original error back.
  const auto rollback = [db](failure error) -> result<void> {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return error;
  };
  const std::string sum = checksum(m.sql);
  // Another process may have applied it since we looked.
  const auto recorded =
      run(db, "SELECT checksum FROM " + std::string(bookkeeping_table) + " WHERE version = ? AND success = 1",
          json::array({m.version}));
  if (!recorded) {
    return rollback(recorded.error());
  }
  if (!recorded->rows.empty()) {
    if (recorded->rows[0]["checksum"] != sum) {
      return rollback(fail("migration " + std::to_string(m.version) + " (" + m.description +
                           ") was applied from a different script"));
    }
    // Already applied from the same script: the empty transaction is committed and nothing runs.
    return exec(db, "COMMIT");
  }
  const auto started = std::chrono::steady_clock::now();
  if (auto applied = exec(db, m.sql); !applied) {
    return rollback(
        fail("migration " + std::to_string(m.version) + " (" + m.description + ") failed: " + applied.error().message));
  }
  // Elapsed time in whole microseconds, e.g. a 1.5 ms script records 1500.
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  // OR REPLACE because version is the primary key and a row for it may already exist with success
  // other than 1, which the earlier check does not match.
  const auto recorded_now = run(db,
                                "INSERT OR REPLACE INTO " + std::string(bookkeeping_table) +
                                    " (version, description, success, checksum, execution_time) VALUES (?, ?, 1, ?, ?)",
                                json::array({m.version, m.description, sum, micros}));
  if (!recorded_now) {
    return rollback(recorded_now.error());
  }
  return exec(db, "COMMIT");
}

// The list is taken by value, so sorting it leaves the pending list untouched; versions 3,1,2
// apply as 1,2,3. The first failure stops the run, and earlier migrations stay committed.
result<void> migrate(sqlite3* db, std::vector<migration> list) {
  // execution_time is in microseconds; installed_on is UTC ISO-8601.
  const std::string create = "CREATE TABLE IF NOT EXISTS " + std::string(bookkeeping_table) +
                             " (version INTEGER PRIMARY KEY, description TEXT NOT NULL,"
                             " installed_on TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
                             " success INTEGER NOT NULL, checksum TEXT NOT NULL, execution_time INTEGER NOT NULL)";
  if (auto created = exec(db, create); !created) {
    return fail("cannot create the migration table: " + created.error().message);
  }
  std::ranges::sort(list, {}, &migration::version);
  for (const auto& m : list) {
    if (auto applied = apply_migration(db, m); !applied) {
      return applied;
    }
  }
  return success();
}

}  // namespace

// One loaded database: its file and a small pool of connections on it.
class database : public std::enable_shared_from_this<database> {
 public:
  // The connection load opened becomes the first idle one, which is why open_ starts at 1.
  database(fs::path file, connection first) : file_(std::move(file)) { idle_.push_back(std::move(first)); }

  // A borrowed connection, handed back to the pool when the call is done.
  class lease {
   public:
    lease(std::shared_ptr<database> owner, connection conn) : owner_(std::move(owner)), conn_(std::move(conn)) {}
    lease(lease&&) noexcept = default;
    lease& operator=(lease&&) noexcept = default;
    lease(const lease&) = delete;
    lease& operator=(const lease&) = delete;
    ~lease() {
      if (owner_ && conn_) {
        owner_->give_back(std::move(conn_));
      }
    }
    [[nodiscard]] sqlite3* get() const { return conn_.get(); }

   private:
    std::shared_ptr<database> owner_;
    connection conn_;
  };

  // Waits for an idle connection or for room below max_connections; with four lent, a fifth caller
  // blocks until give_back. A new slot is reserved by raising open_ under the lock, and the file
  // is opened without it so other borrowers are not held up; a failed open frees the slot and
  // wakes one waiter.
  result<lease> borrow() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty() || open_ < max_connections; });
    if (!idle_.empty()) {
      connection conn = std::move(idle_.back());
      idle_.pop_back();
      return lease(shared_from_this(), std::move(conn));
    }
    ++open_;
    lock.unlock();
    auto opened = open_connection(file_);
    if (!opened) {
      const std::lock_guard relock(mutex_);
      --open_;
      available_.notify_one();
      return std::move(opened).error();
    }
    return lease(shared_from_this(), std::move(*opened));
  }

 private:
  void give_back(connection conn) {
    {
      const std::lock_guard lock(mutex_);
      idle_.push_back(std::move(conn));
    }
    // Notified after the lock is released, so a woken borrower can take the mutex at once.
    available_.notify_one();
  }

  fs::path file_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<connection> idle_;
  std::size_t open_ = 1;  // connections in existence, idle or lent
};

sql_service::sql_service(fs::path folder, std::map<std::string, std::vector<migration>> migrations)
    : folder_(std::move(folder)), pending_migrations_(std::move(migrations)) {
  // Only the migration checksum uses libsodium. Its SHA-256 is correct even when the
  // library's initialisation (random source, CPU features) fails, so the result is ignored
  // and the cache never depends on it.
  [[maybe_unused]] const int initialised = sodium_init();
}

sql_service::~sql_service() = default;

// "sqlite:app.db" maps to folder_/app.db; "sqlite:", "sqlite:a/b.db" and "sqlite:../x" are
// refused, and so is any name containing "..", such as "a..b.db", as well as separators and NUL.
result<fs::path> sql_service::path_for(const std::string& name) const {
  const auto refuse = [&name] {
    return fail("invalid connection name \"" + name +
                "\": expected sqlite:<file name> inside the application's config folder");
  };
  if (!name.starts_with(scheme_prefix)) {
    return refuse();
  }
  const std::string file = name.substr(scheme_prefix.size());
  if (file.empty() || file.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos ||
      file.find("..") != std::string::npos) {
    return refuse();
  }
  const fs::path relative(file);
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
    return refuse();
  }
  return folder_ / relative;
}

std::shared_ptr<database> sql_service::find(const std::string& name) {
  const std::lock_guard lock(databases_mutex_);
  const auto it = databases_.find(name);
  return it == databases_.end() ? nullptr : it->second;
}

// The name is checked before taking load_mutex_, and find is repeated under it, so two concurrent
// loads of one name open and migrate once. The database is registered only after migrations
// succeed; after a failure, execute and select report it as not loaded.
result<std::string> sql_service::load(const std::string& name) {
  auto file = path_for(name);
  if (!file) {
    return std::move(file).error();
  }
  const std::lock_guard serial(load_mutex_);
  if (find(name)) {
    return name;
  }
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    fs::create_directories(folder_, ec);
    if (ec) {
      return fail("cannot create " + folder_.string() + ": " + ec.message());
    }
    // The folder is restricted to its owner only when this call creates it; the result of setting
    // permissions is not checked.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  auto conn = open_connection(*file);
  if (!conn) {
    return fail("cannot open " + name + ": " + conn.error().message);
  }
  // The registered list is consumed by the first successful load of the name in this run;
  // after a failure it stays, so every later load fails the same way instead of handing
  // out a database without its tables.
  if (const auto it = pending_migrations_.find(name); it != pending_migrations_.end()) {
    if (auto migrated = migrate(conn->get(), it->second); !migrated) {
      return std::move(migrated).error();
    }
    pending_migrations_.erase(it);
  }
  const std::lock_guard lock(databases_mutex_);
  databases_.emplace(name, std::make_shared<database>(std::move(*file), std::move(*conn)));
  return name;
}

namespace {

// The return type follows `use`; the lease lives until `use` returns and then hands the connection
// back to the pool. A null database means the name was never loaded or has been closed.
template <typename Use>
auto with_connection(const std::shared_ptr<database>& db, const std::string& name, Use&& use)
    -> decltype(use(nullptr)) {
  if (!db) {
    return fail("database " + name + " is not loaded");
  }
  auto conn = db->borrow();
  if (!conn) {
    return std::move(conn).error();
  }
  return use(conn->get());
}

}  // namespace

result<json> sql_service::execute(const std::string& name, const std::string& query, const json& values) {
  return with_connection(find(name), name, [&](sqlite3* db) -> result<json> {
    auto done = run(db, query, values);
    if (!done) {
      return std::move(done).error();
    }
    // The row id is the last insert made on this pooled connection, which comes from an earlier
    // call when this query inserts nothing.
    return json::array({done->changes, sqlite3_last_insert_rowid(db)});
  });
}

result<json> sql_service::select(const std::string& name, const std::string& query, const json& values) {
  return with_connection(find(name), name, [&](sqlite3* db) -> result<json> {
    auto done = run(db, query, values);
    if (!done) {
      return std::move(done).error();
    }
    // Rows of all statements are concatenated, e.g. "SELECT 1 AS a; SELECT 2 AS b" gives
    // [{"a":1},{"b":2}].
    return std::move(done->rows);
  });
}

// Calls in progress keep their lease and finish normally. Pending migrations are not restored, so
// loading the name again does not migrate again.
result<bool> sql_service::close(const std::optional<std::string>& name) {
  const std::lock_guard lock(databases_mutex_);
  if (!name) {
    const bool any = !databases_.empty();
    databases_.clear();
    return any;
  }
  return databases_.erase(*name) > 0;
}

namespace {

// Argument readers: a clear error naming the command and the argument.
result<std::string> text_arg(const json& args, const char* command, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_string()) {
    return fail(std::string(command) + ": \"" + key + "\" must be a string");
  }
  return it->get<std::string>();
}

result<json> values_arg(const json& args, const char* command) {
  const auto it = args.find("values");
  // A missing or null "values" means no values, and suits queries without placeholders.
  if (it == args.end() || it->is_null()) {
    return json::array();
  }
  if (!it->is_array()) {
    return fail(std::string(command) + ": \"values\" must be an array");
  }
  return *it;
}

template <typename Run>
result<json> query_command(const json& args, const char* command, Run&& run_query) {
  // All three arguments are read first, and failures are reported in the order db, query, values.
  auto db = text_arg(args, command, "db");
  auto query = text_arg(args, command, "query");
  auto values = values_arg(args, command);
  if (!db) {
    return std::move(db).error();
  }
  if (!query) {
    return std::move(query).error();
  }
  if (!values) {
    return std::move(values).error();
  }
  return run_query(*db, *query, *values);
}

}  // namespace

result<void> register_sql_commands(command_registry& registry, sql_service& service) {
  const std::array<command, 4> table{{
      {"plugin:sql|load", main_window,
       [&service](const json& args) -> result<json> {
         auto db = text_arg(args, "plugin:sql|load", "db");
         if (!db) {
           return std::move(db).error();
         }
         auto loaded = service.load(*db);
         if (!loaded) {
           return std::move(loaded).error();
         }
         return json(*loaded);
       }},
      {"plugin:sql|execute", main_window,
       [&service](const json& args) {
         return query_command(args, "plugin:sql|execute", [&service](const auto& db, const auto& q, const auto& v) {
           return service.execute(db, q, v);
         });
       }},
      {"plugin:sql|select", main_window,
       [&service](const json& args) {
         return query_command(args, "plugin:sql|select", [&service](const auto& db, const auto& q, const auto& v) {
           return service.select(db, q, v);
         });
       }},
      {"plugin:sql|close", main_window,
       [&service](const json& args) -> result<json> {
         // An absent or null "db" leaves the optional empty, which closes every loaded database.
         std::optional<std::string> db;
         if (const auto it = args.find("db"); it != args.end() && !it->is_null()) {
           if (!it->is_string()) {
             return fail("plugin:sql|close: \"db\" must be a string");
           }
           db = it->get<std::string>();
         }
         auto closed = service.close(db);
         if (!closed) {
           return std::move(closed).error();
         }
         return json(*closed);
       }},
  }};
  return registry.add_all(table);
}

}  // namespace corvel::sql
