// The restore: the open database's content replaced by a checked backup file, with a way back.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/file_steps.hpp"
#include "base/result.hpp"
#include "store/db.hpp"

namespace dv {

inline constexpr std::string_view kRollbackName = ".restore-rollback.sqlite";
inline constexpr const char* kRestoredNewer = "That backup is from a newer version.";
inline constexpr const char* kRestoredIntegrity = "The restored file failed its integrity check.";

// Whether `file` is the file `db` has open (restoring the schedule file in use onto itself).
bool is_open_database_file(sqlite3* db, const FileIdentity& file);

// Replaces the content of `connection` (the data folder's open database; the caller holds its
// lock) with the checked backup `source` (its image in memory); any failure after the replacement
// began puts the former content back. With `needs_restore` and an open file too damaged to copy,
// the file itself is replaced instead: the damaged one is kept in `data_dir` as
// rostavo-damaged-<time>.sqlite.
Status restore_content(Connection& connection, const std::filesystem::path& data_dir, sqlite3* source,
                       bool needs_restore);

// The checks after the content was replaced, shared by both ways of restoring.
Status check_restored(sqlite3* db);

}  // namespace dv
