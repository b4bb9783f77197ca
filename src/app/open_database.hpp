// The start-up open of the schedule database (kDatabaseFileName) in the data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_store.hpp"

namespace dv {

// Sweeps stale copies out of "backups" and "backup", creates "backup" and "logs", opens the
// file, sets foreign keys on and the DELETE journal, checks integrity and migrates. Never
// fails: a damaged file gives a state that needs a restore; a file that cannot be opened gives
// an in-memory stand-in. Ends the program ("memory database ...") only when even that fails.
// Before the open it removes what a restore cut short left in the folder.
std::shared_ptr<AppStore> open_database(const std::filesystem::path& data_dir);

// The data file opened as a start opens it: made private (0600) when missing, foreign keys on,
// the DELETE journal, the integrity check and the migrations.
struct CheckedDataFile {
  Connection db;                        // none when the file could not be opened
  std::optional<std::string> failure;   // why the file needs a restore; none when it is fine
  std::string log_line;                 // "opened", or what failed, as the start logs it
};
CheckedDataFile open_checked_data_file(const std::filesystem::path& file);

// The stale-backup sweep of one folder (step one of the open).
void sweep_stale_backups(const std::filesystem::path& folder);

// Whether the sweep removes a file of this name.
bool is_stale_backup_name(const std::string& name);

}  // namespace dv
