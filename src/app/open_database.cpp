#include "app/open_database.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "app/data_folder.hpp"
#include "backup/close_backup.hpp"
#include "backup/copies.hpp"
#include "base/log.hpp"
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
  if (name == kCloseBackupName || ends_with(name, ".tmp") || ends_with(name, ".previous")) return false;
  return ends_with(name, ".sqlite") && (starts_with(name, "rostavo-") || starts_with(name, "dovanta-"));
}

void sweep_stale_backups(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const fs::path entry = it->path();
    if (!is_stale_backup_name(entry.filename().string())) continue;
    ::unlink(entry.c_str());  // files only: a folder of that name stays; failures are ignored
  }
}

std::shared_ptr<AppStore> open_database(const fs::path& data_dir) {
  sweep_stale_backups(data_dir / "backups");
  sweep_stale_backups(data_dir / kBackupFolderName);
  remove_restore_leftovers(data_dir);
  std::error_code ignored;
  fs::create_directories(data_dir / kBackupFolderName, ignored);
  fs::create_directories(data_dir / kLogFolderName, ignored);

  auto file = open_connection((data_dir / kDatabaseFileName).string(), kReadWriteFlags);
  if (!file) {
    append_log(data_dir, "open failed: " + file.error());
    auto memory = open_connection(":memory:", kReadWriteFlags);
    if (!memory) {
      std::fprintf(stderr, "memory database: %s\n", memory.error().c_str());
      std::exit(101);
    }
    return std::make_shared<AppStore>(data_dir, std::move(*memory), "Could not open the schedule file: " + file.error(),
                                      true);
  }
  sqlite3* db = file->get();
  (void)exec(db, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=DELETE;");
  if (!integrity_ok(db)) {
    append_log(data_dir, "integrity check failed");
    return std::make_shared<AppStore>(data_dir, std::move(*file), "The schedule file failed its integrity check.", true);
  }
  if (Status migrated = run_migrations(db); !migrated) {
    append_log(data_dir, "migration failed: " + migrated.error());
    return std::make_shared<AppStore>(data_dir, std::move(*file), migrated.error(), true);
  }
  append_log(data_dir, "opened");
  return std::make_shared<AppStore>(data_dir, std::move(*file), std::nullopt, false);
}

}  // namespace dv
