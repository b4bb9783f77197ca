/*
 * Prepares the data folder at start and opens the schedule database; follow_data_file opens
 * replacement files through the same checked open. Start-up deletes stale backup copies and
 * restore leftovers, and creates the backup and log folders. It makes the program's own files
 * private, then opens and checks the database file. A file that cannot be opened leaves the store
 * on an in-memory database marked as needing a restore. A file that opens but fails its integrity
 * check or a migration stays open, also marked as needing a restore.
 */
#include "app/open_database.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "app/data_folder.hpp"
#include "app/own_files.hpp"
#include "backup/close_backup.hpp"
#include "backup/copies.hpp"
#include "base/log.hpp"
#include "base/private_files.hpp"
#include "store/schema.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
bool starts_with(const std::string& text, std::string_view start) { return text.rfind(start, 0) == 0; }

// Whether the file's integrity check reports exactly "ok"; a query that fails counts as no.
bool integrity_ok(sqlite3* db) {
  auto check = Statement::prepare(db, "PRAGMA integrity_check");
  return check && check->step() == SQLITE_ROW && check->column_text(0) == "ok";
}

}  // namespace

bool is_stale_backup_name(const std::string& name) {
  // The close backup and unfinished .tmp or .previous files are kept; example: dovanta-2.sqlite is
  // stale, while rostavo.sqlite is not, lacking the dash after the prefix.
  if (name == kCloseBackupName || ends_with(name, ".tmp") || ends_with(name, ".previous")) return false;
  return ends_with(name, ".sqlite") && (starts_with(name, "rostavo-") || starts_with(name, "dovanta-"));
}

void sweep_stale_backups(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  // An error while listing stops the sweep; the entries not yet reached stay.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const fs::path entry = it->path();
    if (!is_stale_backup_name(entry.filename().string())) continue;
    ::unlink(entry.c_str());  // files only: a folder of that name stays; failures are ignored
  }
}

CheckedDataFile open_checked_data_file(const fs::path& file) {
  Result<Connection> opened = open_data_file(file);
  if (!opened) {
    return {Connection(), "Could not open the schedule file: " + opened.error(), "open failed: " + opened.error()};
  }
  sqlite3* db = opened->get();
  (void)exec(db, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=DELETE;");
  if (!integrity_ok(db)) {
    // The connection is returned together with the failure, so the caller can keep the damaged
    // file open.
    return {std::move(*opened), "The schedule file failed its integrity check.", "integrity check failed"};
  }
  if (Status migrated = run_migrations(db); !migrated) {
    return {std::move(*opened), migrated.error(), "migration failed: " + migrated.error()};
  }
  return {std::move(*opened), std::nullopt, "opened"};
}

std::shared_ptr<AppStore> open_database(const fs::path& data_dir) {
  // Both the folder named backups and kBackupFolderName are swept.
  sweep_stale_backups(data_dir / "backups");
  sweep_stale_backups(data_dir / kBackupFolderName);
  remove_restore_leftovers(data_dir);
  std::error_code ignored;
  (void)make_private_folders(data_dir / kBackupFolderName, ignored);
  (void)make_private_folders(data_dir / kLogFolderName, ignored);
  make_own_files_private(data_dir);

  CheckedDataFile file = open_checked_data_file(data_dir / kDatabaseFileName);
  append_log(data_dir, file.log_line);
  if (!file.db) {
    // With no usable file the store runs on an in-memory database; the process exits with code 101
    // only when even that cannot be opened.
    auto memory = open_connection(":memory:", kReadWriteFlags);
    if (!memory) {
      std::fprintf(stderr, "memory database: %s\n", memory.error().c_str());
      std::exit(101);
    }
    return std::make_shared<AppStore>(data_dir, std::move(*memory), file.failure, true);
  }
  // A failure here means the file opened but failed its integrity check or a migration.
  const bool needs_restore = file.failure.has_value();
  return std::make_shared<AppStore>(data_dir, std::move(file.db), std::move(file.failure), needs_restore);
}

}  // namespace dv
