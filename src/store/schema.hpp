// The database schema (version 2, fourteen tables) and the migrations that reach it.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>

#include "base/result.hpp"

namespace dv {

struct Migration {
  std::int32_t version;
  const char* sql;  // one or more statements, run as one batch
};

extern const std::array<Migration, 2> MIGRATIONS;
inline constexpr std::int32_t SUPPORTED_SCHEMA_VERSION = 2;

// The largest recorded version; 0 without a schema_version table or rows. Reads only.
Result<std::int32_t> current_schema_version(sqlite3* db);

// Applies every pending migration in one deferred transaction, with one history row each.
// Failures: "migration {} failed: {}", "migration {} version row: {}" or SQLite's text; every
// failure rolls everything back.
Status run_migrations(sqlite3* db);

}  // namespace dv
