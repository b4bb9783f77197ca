// The off-PC copy (a dated copy of the open database in a folder the planner chose) and the
// restore (the open database's content replaced by a checked backup file, with a way back).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "backup/close_backup.hpp"
#include "lib/result.hpp"

namespace dv {

struct AppStore;

inline constexpr std::string_view kRollbackName = ".restore-rollback.sqlite";
inline constexpr const char* kRestoreBeforeCopying = "Restore the schedule before copying it.";
inline constexpr const char* kRestoredNewer = "That backup is from a newer version.";
inline constexpr const char* kRestoredIntegrity = "The restored file failed its integrity check.";
inline constexpr const char* kRestoreOntoItself = "That is the schedule file in use. Choose a backup file.";

// RFC 3339 local time with the offset as +hh:mm or -hh:mm; the fraction of the second has
// none, 3, 6 or 9 digits, as many as needed to write it exactly.
std::string rfc3339_local(std::chrono::system_clock::time_point when);

// Records the folder and the time in the settings, then writes dovanta-<local time>.sqlite into
// `folder`; replies with the copy's BackupInfo (modifiedAt: the recorded time).
Result<BackupInfo> backup_to_folder(AppStore& store, const std::string& folder);

// Replaces the open database's content with the file at `path` after checking it; any failure
// after the replacement began puts the former content back. Clears the needs-restore state.
// While a restore is needed and the open file is too damaged to copy, the file itself is
// replaced instead: the damaged one is kept in the data folder as rostavo-damaged-<time>.sqlite.
Status restore_backup(AppStore& store, const std::string& path);

}  // namespace dv
