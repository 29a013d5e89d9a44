#pragma once
#include "db/sqlite.hpp"

namespace corvel::db {

struct migration {
  int version;
  const char* name;
  const char* sql;
};

// Brings the database up to the newest schema; each version runs once, in its own
// transaction, and is recorded in schema_migrations.
void migrate(connection& db);

}  // namespace corvel::db
