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

}  // namespace corvel::db
