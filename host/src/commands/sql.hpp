// The SQL command set: SQLite databases in the application's per-user config folder,
// addressed by the page as `sqlite:<file name>`, with versioned migrations recorded in the
// database itself. Each loaded database keeps a small pool of connections so that the
// page's overlapping calls run side by side (WAL) or wait their turn (busy timeout).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/commands.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace corvel::sql {

struct migration {
  int version;
  std::string description;
  std::string sql;
};

/// Name of the table that records applied migrations in every database.
inline constexpr std::string_view bookkeeping_table = "schema_migrations";

class database;

class sql_service {
 public:
  /// `folder`: where database files live. `migrations`: per database name, the list the
  /// first load of that name in this run applies.
  sql_service(std::filesystem::path folder, std::map<std::string, std::vector<migration>> migrations);
  ~sql_service();
  sql_service(const sql_service&) = delete;
  sql_service& operator=(const sql_service&) = delete;
  sql_service(sql_service&&) = delete;
  sql_service& operator=(sql_service&&) = delete;

  /// Opens (creating folder and file when missing) and migrates; returns the name.
  result<std::string> load(const std::string& name);
  /// Runs a statement; returns [rows affected, last inserted row id].
  result<json> execute(const std::string& name, const std::string& query, const json& values);
  /// Runs a query; returns its rows as objects keyed by column name.
  result<json> select(const std::string& name, const std::string& query, const json& values);
  /// Closes one database, or every one when `name` is empty; whether anything was closed.
  result<bool> close(const std::optional<std::string>& name);

  /// The file a database name maps to, or why the name is refused.
  [[nodiscard]] result<std::filesystem::path> path_for(const std::string& name) const;

 private:
  std::shared_ptr<database> find(const std::string& name);

  std::filesystem::path folder_;
  std::mutex load_mutex_;  // one load at a time, so that migrations never run twice
  std::map<std::string, std::vector<migration>> pending_migrations_;
  std::mutex databases_mutex_;
  std::map<std::string, std::shared_ptr<database>> databases_;
};

/// Registers plugin:sql|load, |execute, |select and |close, granted to the main window.
result<void> register_sql_commands(command_registry& registry, sql_service& service);

}  // namespace corvel::sql
