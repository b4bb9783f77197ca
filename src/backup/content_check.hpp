// Whether a database's content can be read back by the page: the dataset and every saved month
// load. A file can pass the integrity check and still fail here (a damaged settings row, another
// program's tables), and such content must never count as a good copy.
#pragma once

#include <sqlite3.h>

#include <filesystem>

#include "base/result.hpp"

namespace dv {

// Loads the dataset and the saved months; the first failure's text.
Status content_loads(sqlite3* db);

// content_loads of a file opened read-only.
Status file_content_loads(const std::filesystem::path& path);

// Whether the database holds anything a planner entered: a row in any table but the schema
// history and the rotations, which a new database is given by its migration. Every dataset save
// writes the settings rows, so a database that was never saved to holds none.
Result<bool> holds_records(sqlite3* db);

// holds_records of a file opened read-only.
Result<bool> file_holds_records(const std::filesystem::path& path);

}  // namespace dv
