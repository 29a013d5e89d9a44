#pragma once
// Schema steps. Each domain owns its steps (domains/<name>/schema.cpp); every step has a
// version number unique across the service, and the steps run in that order.
#include <span>

#include "db/sqlite.hpp"

namespace corvel::db {

struct migration {
  int version;
  const char* name;
  const char* sql;
};

// Brings the database up to the newest schema of these steps (in any order; duplicate
// versions are refused before anything runs). Each version runs once, in its own
// transaction, and is recorded in schema_migrations.
void migrate(connection& db, std::span<const migration> steps);

// The same with the steps of every registered domain (domains/registry.cpp).
void migrate(connection& db);

// Gathers the planner's statistics again (ANALYZE over a bounded sample of each index), so that
// where two indexes could answer a query the planner picks the narrower one for the data as it
// is now, not as it was when the database was small. Cheap enough to run at every start.
void refresh_statistics(connection& db);

}  // namespace corvel::db
