// The restore over a file SQLite cannot read: the damaged file is swapped for a new one that
// receives the backup, and kept aside in the data folder.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>

#include "base/result.hpp"
#include "store/db.hpp"

namespace dv {

// The open connection's file, when that file is damaged: its quick check cannot run or does not
// answer "ok". Used only after the rollback copy failed, to tell a damaged file (which neither
// VACUUM INTO nor the online backup can read) from other failures such as a full disk.
std::optional<std::filesystem::path> damaged_database_file(sqlite3* db);

// The restore into a new database file at `live`: whatever stands there (a file SQLite cannot
// read, with its journal) moves aside under a new name, a new file in its place receives the
// chosen backup and passes the checks, and only then replaces the store's connection. Any
// failure removes the new file and puts back what was moved. Serves a damaged file and the
// in-memory stand-in of a start that could not open the file (nothing may stand at `live`).
// The old connection stays open meanwhile: it never managed to read the file, so it holds no
// lock, no journal and no cached page, and keeping it means a failure needs no reopen.
Status restore_by_swap(const std::filesystem::path& data_dir, Connection& connection,
                       const std::filesystem::path& live, sqlite3* source);

}  // namespace dv
