#pragma once
// SQLite through RAII wrappers: a connection with a cache of prepared statements, a
// transaction that rolls back unless committed, and a small pool of connections so that
// request threads do not share one.
#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/handle.hpp"

namespace corvel::db {

// The one exception type of the database module.
class error : public std::runtime_error {
 public:
  error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  [[nodiscard]] int code() const noexcept { return code_; }
  [[nodiscard]] bool is_unique_violation() const noexcept {
    return code_ == SQLITE_CONSTRAINT_UNIQUE || code_ == SQLITE_CONSTRAINT_PRIMARYKEY;
  }

 private:
  int code_;
};

using connection_handle = handle<sqlite3, &sqlite3_close_v2>;
using statement_handle = handle<sqlite3_stmt, &sqlite3_finalize>;

class connection;

// A prepared statement. Usually borrowed from the connection's cache and reset when it goes
// out of scope, so the next user gets it clean.
class statement {
 public:
  statement(const statement&) = delete;
  statement& operator=(const statement&) = delete;
  statement(statement&& other) noexcept;
  statement& operator=(statement&&) = delete;
  ~statement();

  // Binds the arguments to ?1, ?2, ... in order.
  template <class... Args>
  statement& bind_all(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }
  statement& bind(int index, std::string_view value);
  statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  statement& bind(int index, std::int64_t value);
  statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  statement& bind(int index, bool value) {
    return bind(index, static_cast<std::int64_t>(value ? 1 : 0));
  }
  statement& bind(int index, double value);
  statement& bind(int index, std::nullptr_t);
  // NULL when empty.
  template <class T>
  statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }

  // Advances to the next row; false when the statement is done.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  [[nodiscard]] std::string text(int column) const;
  [[nodiscard]] std::optional<std::string> optional_text(int column) const;
  [[nodiscard]] std::int64_t integer(int column) const;
  [[nodiscard]] double real(int column) const;
  [[nodiscard]] bool is_null(int column) const;

 private:
  friend class connection;
  statement(connection& owner, sqlite3_stmt* raw, bool* busy_flag, statement_handle owned);

  connection* owner_;
  sqlite3_stmt* raw_;
  bool* busy_flag_;         // the cache entry's in-use flag, or null when owned
  statement_handle owned_;  // set when the statement is not from the cache
};

class connection {
 public:
  static connection open(const std::string& path);

  connection(connection&&) noexcept = default;
  connection& operator=(connection&&) noexcept = default;
  ~connection() = default;

  // Runs one or more statements without parameters (migrations, pragmas).
  void exec(std::string_view sql);
  // A prepared statement from the cache (prepared once per connection).
  statement prepare(std::string_view sql);
  [[nodiscard]] std::int64_t changes() const;
  [[nodiscard]] sqlite3* raw() const { return db_.get(); }

  [[noreturn]] void throw_error(std::string_view what) const;

 private:
  explicit connection(connection_handle db) : db_(std::move(db)) {}

  struct cached {
    statement_handle stmt;
    bool busy = false;
  };
  connection_handle db_;
  std::unordered_map<std::string, std::unique_ptr<cached>> cache_;
};

// One transaction per change: BEGIN IMMEDIATE takes the write lock up front, so two writers
// never deadlock on a lock upgrade; anything but commit() rolls back.
class transaction {
 public:
  explicit transaction(connection& db);
  transaction(const transaction&) = delete;
  transaction& operator=(const transaction&) = delete;
  ~transaction();

  void commit();
  [[nodiscard]] connection& db() const { return db_; }

 private:
  connection& db_;
  bool done_ = false;
};

class pool {
 public:
  // An in-memory database lives in one connection, so ":memory:" gets a pool of one.
  pool(std::string path, std::size_t size);

  class lease {
   public:
    lease(pool& owner, std::unique_ptr<connection> conn) : owner_(&owner), conn_(std::move(conn)) {}
    lease(lease&&) noexcept = default;
    lease& operator=(lease&&) = delete;
    lease(const lease&) = delete;
    ~lease();
    connection& operator*() const { return *conn_; }
    connection* operator->() const { return conn_.get(); }
    // Hands the connection back early, while the holder waits on something slow (the
    // network); renew() takes one again before the lease is used further.
    void release();
    void renew();

   private:
    pool* owner_;
    std::unique_ptr<connection> conn_;
  };

  lease acquire();
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<connection>> idle_;
};

}  // namespace corvel::db
