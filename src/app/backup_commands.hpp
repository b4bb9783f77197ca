// The backup commands on the application state: the off-PC copy, the restore and the close
// backup at exit, each with its refusals, its use of the database lock and its log line.
#pragma once

#include <string>

#include "backup/close_backup.hpp"
#include "base/result.hpp"

namespace dv {

struct AppStore;

inline constexpr const char* kRestoreBeforeCopying = "Restore the schedule before copying it.";
inline constexpr const char* kRestoreOntoItself = "That is the schedule file in use. Choose a backup file.";

// Records the folder and the time in the settings, then writes dovanta-<local time>.sqlite into
// `folder`; replies with the copy's BackupInfo (modifiedAt: the recorded time).
Result<BackupInfo> backup_to_folder(AppStore& store, const std::string& folder);

// Replaces the open database's content with the file at `path` after checking it; any failure
// after the replacement began puts the former content back. Clears the needs-restore state.
// While a restore is needed and the open file is too damaged to copy, the file itself is
// replaced instead: the damaged one is kept in the data folder as rostavo-damaged-<time>.sqlite.
// On the in-memory stand-in of a start that could not open the file, the restore writes the data
// folder's file (what stood there is kept aside the same way) and the store works on that file.
Status restore_backup(AppStore& store, const std::string& path);

// The exit path: skipped while a restore is needed or the database lock is poisoned; a failure
// is logged as "close backup failed: …". A database that holds no records (new, never saved
// to) never replaces an existing close backup: that one may hold the planner's schedule.
// Whether a close backup was written.
bool close_backup_at_exit(AppStore& store);

// Whether the page should offer the close backup before the setup wizard: the open database
// holds no records while the close backup does. False while a restore is needed.
bool close_backup_offered(AppStore& store);

}  // namespace dv
