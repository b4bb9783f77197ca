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
Status restore_backup(AppStore& store, const std::string& path);

// The exit path: skipped while a restore is needed or the database lock is poisoned; a failure
// is logged as "close backup failed: …".
void close_backup_at_exit(AppStore& store);

}  // namespace dv
