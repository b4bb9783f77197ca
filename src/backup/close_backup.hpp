// The close backup: at every exit a fresh, verified copy of the open database replaces
// backup/dovanta-backup.sqlite in the data folder; a copy that fails a check never replaces it.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace dv {

inline constexpr std::string_view kBackupFolderName = "backup";
inline constexpr std::string_view kCloseBackupName = "dovanta-backup.sqlite";
inline constexpr std::string_view kCopyMismatch = "The backup did not match the open schedule.";

// One backup file as the page sees it. modified_at: "%Y-%m-%d %H:%M" local time for the close
// backup, an RFC 3339 local time for an off-PC copy.
struct BackupInfo {
  std::string name;
  std::string path;
  std::optional<std::string> modified_at;
};

// {"name":…,"path":…,"modifiedAt":… or null}
std::string backup_info_json(const BackupInfo& info);

// The close backup's information, none when the file system reports nothing about it.
std::optional<BackupInfo> close_backup_info(const std::filesystem::path& data_dir);

// Writes, checks and swaps in the close backup; the caller holds the database lock.
// Gives the close backup's path.
Result<std::filesystem::path> close_backup(sqlite3* db, const std::filesystem::path& data_dir);

}  // namespace dv
