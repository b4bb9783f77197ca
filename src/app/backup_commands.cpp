#include "app/backup_commands.hpp"

#include <filesystem>

#include "app/app_store.hpp"
#include "app/data_file_follow.hpp"
#include "app/data_folder.hpp"
#include "backup/content_check.hpp"
#include "backup/copies.hpp"
#include "backup/damaged_file_swap.hpp"
#include "backup/offpc_copy.hpp"
#include "backup/restore.hpp"
#include "base/log.hpp"
#include "base/path_argument.hpp"
#include "base/utf8_text.hpp"

namespace dv {

namespace fs = std::filesystem;

Result<BackupInfo> backup_to_folder(AppStore& store, const std::string& folder) {
  const Result<fs::path> chosen = path_argument(folder);
  if (!chosen) return fail(chosen.error());
  if (store.read_needs_restore()) return fail(kRestoreBeforeCopying);
  const Result<OffpcTarget> target = offpc_target(*chosen);
  if (!target) return fail(target.error());
  {
    auto db = store.db.lock();
    if (db.poisoned()) return fail(kDatabaseLockPoisoned);
    if (const Result<bool> followed = follow_data_file(store, *db); !followed) return fail(followed.error());
    if (Status written = write_offpc_copy(db->get(), folder, *target); !written) return fail(written.error());
  }
  append_log(store.data_dir, "off-pc backup " + path_text(target->file));
  return BackupInfo{target->name, path_text(target->file), target->at};
}

namespace {

// Whether `file` is the one the store has open; no when its lock is poisoned.
bool is_schedule_file_in_use(AppStore& store, const FileIdentity& file) {
  auto db = store.db.lock();
  return !db.poisoned() && is_open_database_file(db->get(), file);
}

}  // namespace

Status restore_backup(AppStore& store, const std::string& path) {
  const Result<fs::path> chosen = path_argument(path);
  if (!chosen) return fail(chosen.error());
  // The chosen file is opened once and copied through that descriptor; nothing put in its place
  // or added to it afterwards is restored.
  const Result<ChosenBackup> chosen_file = open_chosen_backup(*chosen);
  if (!chosen_file) return fail(chosen_file.error());
  if (is_schedule_file_in_use(store, chosen_file->file)) return fail(kRestoreOntoItself);
  const Result<BackupCopy> source = copy_chosen_backup(*chosen_file, store.data_dir);
  if (!source) return fail(source.error());
  if (Result<std::int32_t> valid = validate_backup(source->db.get()); !valid) return fail(valid.error());
  auto db = store.db.lock();
  if (db.poisoned()) return fail(kDatabaseLockPoisoned);
  if (const Result<bool> followed = follow_data_file(store, *db); !followed) return fail(followed.error());
  // The in-memory stand-in of a start that could not open (or move) the file is not what the next
  // start opens: the restore writes the data folder's file and the store works on it from now on.
  const Status restored =
      is_in_memory(db->get())
          ? restore_by_swap(store.data_dir, *db, store.data_dir / kDatabaseFileName, source->db.get())
          : restore_content(*db, store.data_dir, source->db.get(), store.read_needs_restore());
  if (!restored) return restored;
  {
    auto flag = store.needs_restore.lock();
    if (!flag.poisoned()) *flag = false;
  }
  {
    auto message = store.open_error.lock();
    if (!message.poisoned()) message->reset();
  }
  append_log(store.data_dir, "restored " + path);
  return {};
}

namespace {

// Whether the open database is known to hold no records; a check that fails counts as no.
bool holds_no_records(sqlite3* db) {
  const Result<bool> holds = holds_records(db);
  return holds && !*holds;
}

}  // namespace

bool close_backup_at_exit(AppStore& store) {
  if (store.read_needs_restore()) return false;
  auto db = store.db.lock();
  if (db.poisoned()) return false;
  // When the file at the path cannot be used, the copy is of the file the program has open, which
  // holds everything saved: the next start finds the file damaged and offers this backup.
  if (!follow_data_file(store, *db)) {
    append_log(store.data_dir, "close backup made from the schedule file as it was open");
  }
  if (holds_no_records(db->get()) && close_backup_info(store.data_dir)) {
    append_log(store.data_dir, "close backup kept: the schedule file holds no records");
    return false;
  }
  const Result<fs::path> written = close_backup(db->get(), store.data_dir);
  if (!written) append_log(store.data_dir, "close backup failed: " + written.error());
  return written.ok();
}

bool close_backup_offered(AppStore& store) {
  if (store.read_needs_restore()) return false;
  {
    auto db = store.db.lock();
    if (db.poisoned() || !follow_data_file(store, *db) || !holds_no_records(db->get())) return false;
  }
  const Result<bool> holds = file_holds_records(store.data_dir / kBackupFolderName / kCloseBackupName);
  return holds && *holds;
}

}  // namespace dv
