/*
 * Brings a database up to date from a list of schema steps: they are sorted by version, checked
 * for duplicates, and any step above the highest version recorded in schema_migrations runs in its
 * own transaction together with its record. Also re-gathers planner statistics.
 */
#include "db/migrations.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvel::db {

void migrate(connection& db, std::span<const migration> steps) {
  std::vector<migration> ordered(steps.begin(), steps.end());
  std::sort(ordered.begin(), ordered.end(),
            [](const migration& a, const migration& b) { return a.version < b.version; });
  // After the sort, equal versions sit next to each other, so comparing neighbours finds every
  // duplicate before any SQL has run.
  for (std::size_t i = 1; i < ordered.size(); ++i)
    if (ordered[i].version == ordered[i - 1].version)
      throw std::logic_error("two schema steps share version " +
                             std::to_string(ordered[i].version) + ": \"" + ordered[i - 1].name +
                             "\" and \"" + ordered[i].name + "\"");

  db.exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      "  version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT NOT NULL)");
  std::int64_t current = 0;
  {
    // COALESCE turns an empty table into 0, so on a fresh database every step numbered 1 or above
    // runs.
    auto st = db.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (st.step()) current = st.integer(0);
  }
  for (const auto& m : ordered) {
    // Only steps above the highest applied version run: with 1 and 2 recorded and steps 1, 2, 3
    // given, only 3 runs, and a step added later with a number below the highest applied one is
    // skipped.
    if (m.version <= current) continue;
    // If the step's SQL or its record throws, the transaction's destructor rolls both back, while
    // steps committed earlier in this loop stay applied.
    transaction tx(db);
    db.exec(m.sql);
    db.prepare(
          "INSERT INTO schema_migrations (version, name, applied_at) "
          "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))")
        .bind_all(m.version, m.name)
        .run();
    tx.commit();
  }
}

void refresh_statistics(connection& db) {
  // A sample of about 400 rows per index keeps this to milliseconds on a large database; the
  // planner needs proportions, not exact counts.
  db.exec("PRAGMA analysis_limit = 400; ANALYZE;");
}

}  // namespace corvel::db
