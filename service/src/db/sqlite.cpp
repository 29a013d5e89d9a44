#include "db/sqlite.hpp"

#include <utility>

namespace corvel::db {

// ---- statement -------------------------------------------------------------------------

statement::statement(connection& owner, sqlite3_stmt* raw, bool* busy_flag, statement_handle owned)
    : owner_(&owner), raw_(raw), busy_flag_(busy_flag), owned_(std::move(owned)) {}

// The source's raw_ and busy_flag_ become null, so its destructor does nothing and only the final
// owner resets the statement and frees the cache entry.
statement::statement(statement&& other) noexcept
    : owner_(other.owner_),
      raw_(std::exchange(other.raw_, nullptr)),
      busy_flag_(std::exchange(other.busy_flag_, nullptr)),
      owned_(std::move(other.owned_)) {}

statement::~statement() {
  if (raw_ == nullptr) return;
  // Resetting before the busy flag drops means the next borrower of the cached statement never
  // sees a half-stepped cursor or the previous caller's bindings; an owned statement is then
  // finalized by owned_.
  sqlite3_reset(raw_);
  sqlite3_clear_bindings(raw_);
  if (busy_flag_ != nullptr) *busy_flag_ = false;
}

statement& statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may point into a temporary that is
  // gone before step() runs.
  if (sqlite3_bind_text64(raw_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK)
    owner_->throw_error("bind");
  return *this;
}

statement& statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(raw_, index, value) != SQLITE_OK) owner_->throw_error("bind");
  return *this;
}

statement& statement::bind(int index, double value) {
  if (sqlite3_bind_double(raw_, index, value) != SQLITE_OK) owner_->throw_error("bind");
  return *this;
}

statement& statement::bind(int index, std::nullptr_t) {
  if (sqlite3_bind_null(raw_, index) != SQLITE_OK) owner_->throw_error("bind");
  return *this;
}

bool statement::step() {
  const int rc = sqlite3_step(raw_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // throw_error never returns, so control never falls off the end of this function.
  owner_->throw_error("step");
}

void statement::run() {
  while (step()) {
  }
}

std::string statement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(raw_, column));
  // A NULL column reads as an empty string here; optional_text or is_null tell NULL apart from ''.
  if (data == nullptr) return {};
  // The length comes from column_bytes, called after column_text, so text with embedded NUL bytes
  // keeps its full length.
  return {data, static_cast<std::size_t>(sqlite3_column_bytes(raw_, column))};
}

std::optional<std::string> statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

// A NULL column reads as 0.
std::int64_t statement::integer(int column) const { return sqlite3_column_int64(raw_, column); }

double statement::real(int column) const { return sqlite3_column_double(raw_, column); }

bool statement::is_null(int column) const {
  return sqlite3_column_type(raw_, column) == SQLITE_NULL;
}

// ---- connection ------------------------------------------------------------------------

connection connection::open(const std::string& path) {
  connection_handle db;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // NOMUTEX drops SQLite's own locking, so each connection must be used by one thread at a time,
  // which the pool's leases arrange.
  const int rc = sqlite3_open_v2(path.c_str(), db.out(), flags, nullptr);
  if (rc != SQLITE_OK) {
    // open_v2 can hand back a handle even on failure; its message is more specific than the bare
    // code, and the handle still closes it.
    const std::string message = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    throw error(rc, "cannot open database " + path + ": " + message);
  }
  // Extended codes let error::is_unique_violation tell SQLITE_CONSTRAINT_UNIQUE and PRIMARYKEY
  // apart from other constraint failures.
  sqlite3_extended_result_codes(db.get(), 1);
  connection conn(std::move(db));
  // WAL lets readers work while a change commits; FULL sync so that a committed change
  // survives a power cut, not only a crash of the process.
  // Lists read thousands of index entries and rows: map the file rather than copying pages
  // through read() calls, and keep a larger page cache per connection (16 MiB; the default
  // 2 MiB holds less than one list's working set).
  conn.exec(
      "PRAGMA journal_mode = WAL;"
      "PRAGMA synchronous = FULL;"
      "PRAGMA foreign_keys = ON;"
      "PRAGMA busy_timeout = 5000;"
      "PRAGMA mmap_size = 268435456;"
      "PRAGMA cache_size = -16384;");
  return conn;
}

void connection::exec(std::string_view sql) {
  char* message = nullptr;
  const std::string text(sql);
  // sqlite3_exec runs each statement of the text in turn and stops at the first failure; the copy
  // supplies the NUL terminator it needs.
  const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string what = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw error(sqlite3_extended_errcode(db_.get()), what);
  }
}

statement connection::prepare(std::string_view sql) {
  // Entries are keyed on the exact SQL text, and each sits behind a unique_ptr so the address of
  // its busy flag, held by lent statements, survives a rehash of the map.
  auto [it, inserted] = cache_.try_emplace(std::string(sql));
  if (inserted) it->second = std::make_unique<cached>();
  cached& entry = *it->second;
  // A failed prepare leaves the entry without a statement, so the next call tries to prepare it
  // again.
  if (!entry.stmt) {
    if (sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, entry.stmt.out(), nullptr) != SQLITE_OK)
      throw_error("prepare");
  }
  // Example: a loop over a query that calls a function running the same query gets the cached
  // statement in the outer call and a fresh one, finalized when it goes away, in the inner call.
  if (!entry.busy) {
    entry.busy = true;
    return statement(*this, entry.stmt.get(), &entry.busy, statement_handle{});
  }
  // The same query is already open further up the stack: give this caller its own.
  statement_handle own;
  if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), own.out(), nullptr) !=
      SQLITE_OK)
    throw_error("prepare");
  sqlite3_stmt* raw = own.get();
  return statement(*this, raw, nullptr, std::move(own));
}

std::int64_t connection::changes() const { return sqlite3_changes64(db_.get()); }

void connection::throw_error(std::string_view what) const {
  throw error(sqlite3_extended_errcode(db_.get()),
              std::string(what) + ": " + sqlite3_errmsg(db_.get()));
}

// ---- transaction -----------------------------------------------------------------------

transaction::transaction(connection& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

transaction::~transaction() {
  // done_ is set only after COMMIT succeeds, so a failed COMMIT still gets a ROLLBACK here.
  if (done_) return;
  // Destructors never fail: a failed rollback leaves SQLite to roll back on close.
  sqlite3_exec(db_.raw(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void transaction::commit() {
  db_.exec("COMMIT");
  done_ = true;
}

// ---- pool ------------------------------------------------------------------------------

pool::pool(std::string path, std::size_t size) : path_(std::move(path)) {
  // Every open of ":memory:" creates a separate empty database, so more than one connection would
  // not share data.
  if (path_ == ":memory:") size = 1;
  for (std::size_t i = 0; i < size; ++i)
    idle_.push_back(std::make_unique<connection>(connection::open(path_)));
}

pool::lease pool::acquire() {
  std::unique_lock lock(mutex_);
  // Blocks with no timeout until a lease hands a connection back; the predicate guards against
  // spurious wakeups.
  available_.wait(lock, [this] { return !idle_.empty(); });
  auto conn = std::move(idle_.back());
  idle_.pop_back();
  return lease(*this, std::move(conn));
}

pool::lease::~lease() { release(); }

void pool::lease::release() {
  // conn_ is empty after an earlier release or a move, so releasing twice, or destroying after
  // release, returns nothing to the pool.
  if (!conn_) return;
  {
    std::lock_guard lock(owner_->mutex_);
    owner_->idle_.push_back(std::move(conn_));
  }
  owner_->available_.notify_one();
}

void pool::lease::renew() {
  if (conn_) return;
  // Can block like acquire; the temporary lease's destructor then finds its conn_ empty and
  // returns nothing.
  auto fresh = owner_->acquire();
  conn_ = std::move(fresh.conn_);
}

}  // namespace corvel::db
