#include "app/backup_commands.hpp"

#include <filesystem>

#include "app/app_store.hpp"
#include "backup/copies.hpp"
#include "backup/offpc_copy.hpp"
#include "backup/restore.hpp"
#include "base/file_sync.hpp"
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
    if (Status written = write_offpc_copy(db->get(), folder, *target); !written) return fail(written.error());
  }
  (void)sync_folder(target->file.parent_path().empty() ? fs::path(".") : target->file.parent_path());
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
  // The chosen file is read once; nothing put in its place afterwards is restored.
  const Result<BackupImage> source = read_backup_image(*chosen);
  if (!source) return fail(source.error());
  if (is_schedule_file_in_use(store, source->file)) return fail(kRestoreOntoItself);
  if (Result<std::int32_t> valid = validate_backup(source->db.get()); !valid) return fail(valid.error());
  auto db = store.db.lock();
  if (db.poisoned()) return fail(kDatabaseLockPoisoned);
  if (Status restored = restore_content(*db, store.data_dir, source->db.get(), store.read_needs_restore()); !restored) {
    return restored;
  }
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

void close_backup_at_exit(AppStore& store) {
  if (store.read_needs_restore()) return;
  auto db = store.db.lock();
  if (db.poisoned()) return;
  if (Result<fs::path> written = close_backup(db->get(), store.data_dir); !written) {
    append_log(store.data_dir, "close backup failed: " + written.error());
  }
}

}  // namespace dv
