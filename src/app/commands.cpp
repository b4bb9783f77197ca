#include "app/commands.hpp"

#include <optional>
#include <utility>

#include "app/app_store.hpp"
#include "app/backup_commands.hpp"
#include "app/data_file_follow.hpp"
#include "backup/close_backup.hpp"
#include "base/utf8_text.hpp"
#include "repo/dataset_load.hpp"
#include "repo/dataset_save.hpp"
#include "repo/json_value.hpp"
#include "repo/record_json.hpp"

namespace dv {

std::string init_app(AppStore& store) {
  const std::optional<std::string> error = store.read_open_error();
  std::string out = "{\"dataDir\":";
  append_json_text(out, path_text(store.data_dir));
  out += store.read_needs_restore() ? ",\"corrupt\":true" : ",\"corrupt\":false";
  out += ",\"closeBackup\":";
  const std::optional<BackupInfo> backup = close_backup_info(store.data_dir);
  out += backup ? backup_info_json(*backup) : "null";
  out += ",\"error\":";
  if (error) append_json_text(out, *error); else out += "null";
  out += close_backup_offered(store) ? ",\"offerCloseBackup\":true}" : ",\"offerCloseBackup\":false}";
  return out;
}

namespace {

// The number SQLite changes when another connection commits to the file; none when it cannot
// be read (the text read ahead then counts as stale).
std::optional<std::int64_t> data_version(sqlite3* db) {
  Result<Statement> query = Statement::prepare(db, "PRAGMA data_version");
  if (!query || query->step() != SQLITE_ROW) return std::nullopt;
  return query->column_int(0);
}

// LoadStateResult of the open database; the caller holds its lock.
Result<std::string> state_text(sqlite3* db) {
  Result<Dataset> data = load_dataset(db);
  if (!data) return fail(data.error());
  Result<SavedMonths> months = load_months(db);
  if (!months) return fail(months.error());

  // Room for the whole text at once, so it is written without being moved as it grows (memory
  // reserved but not written is not used).
  const Dataset& d = *data;
  const std::size_t records = d.people.size() + d.shifts.size() + d.rotations.size() + d.assignments.size() +
                              d.weekdayRules.size() + d.timeOffTypes.size() + d.timeOff.size() + d.events.size() +
                              d.eventExceptions.size() + d.overrides.size();
  std::string out;
  out.reserve(4096 + records * 256 + months->size() * 8192);
  out += "{\"data\":";
  append_dataset_json(out, *data);
  out += ",\"months\":{";
  bool first = true;
  for (const auto& [month, saved] : *months) {
    if (!first) out += ',';
    first = false;
    append_json_text(out, month);
    out += ':';
    append_saved_month_json(out, saved);
  }
  out += "}}";
  return out;
}

// The state `load_state` answers: `ahead` when no other program has changed the file since it
// was read, else what the database holds now.
Result<std::string> read_state(AppStore& store, std::optional<StateReadAhead> ahead) {
  if (store.read_needs_restore()) return fail(store.read_open_error().value_or(kNeedsRestoreLoad));
  auto db = store.db.lock();
  if (db.poisoned()) return fail(kDatabaseLockPoisoned);
  const Result<bool> switched = follow_data_file(store, *db);
  if (!switched) return fail(switched.error());
  if (ahead && !*switched && data_version(db->get()) == ahead->data_version) return std::move(ahead->text);
  return state_text(db->get());
}

}  // namespace

Result<std::string> load_state(AppStore& store, ReloadGuard& guard) {
  Result<std::string> text = read_state(store, std::exchange(store.state_read_ahead, std::nullopt));
  if (text) guard = ReloadGuard{};  // the page now holds what the database holds
  return text;
}

void read_state_ahead(AppStore& store) {
  if (store.read_needs_restore()) return;
  auto db = store.db.lock();
  if (db.poisoned() || !follow_data_file(store, *db)) return;
  // The number first: a commit by another program while the text is read makes them differ.
  const std::optional<std::int64_t> version = data_version(db->get());
  if (!version) return;
  Result<std::string> text = state_text(db->get());
  if (text) store.state_read_ahead = StateReadAhead{std::move(*text), *version};
}

namespace {

// The refusals shared by both saves, in their order; the database is not touched.
Status may_save(AppStore& store, const ReloadGuard& guard) {
  if (store.read_needs_restore()) return fail(kRestoreBeforeSaving);
  if (guard.restored) return fail(kReloadBeforeSaving);
  return {};
}

}  // namespace

Status save_dataset_cmd(AppStore& store, ReloadGuard& guard, Dataset data, bool clear_months, bool /*skip_backup*/) {
  if (Status allowed = may_save(store, guard); !allowed) return allowed;
  if (guard.offpc) {
    data.settings.backupFolder = guard.offpc->folder;
    data.settings.lastOffpcBackupAt = guard.offpc->at;
  }
  auto db = store.db.lock();
  if (db.poisoned()) return fail(kDatabaseLockPoisoned);
  if (const Result<bool> followed = follow_data_file(store, *db); !followed) return fail(followed.error());
  return save_dataset(db->get(), data, clear_months);
}

Status save_month_cmd(AppStore& store, ReloadGuard& guard, const SavedMonth& saved) {
  if (Status allowed = may_save(store, guard); !allowed) return allowed;
  auto db = store.db.lock();
  if (db.poisoned()) return fail(kDatabaseLockPoisoned);
  if (const Result<bool> followed = follow_data_file(store, *db); !followed) return fail(followed.error());
  return save_month(db->get(), saved);
}

std::string list_backups(AppStore& store) {
  const std::optional<BackupInfo> backup = close_backup_info(store.data_dir);
  return backup ? "[" + backup_info_json(*backup) + "]" : "[]";
}

}  // namespace dv
