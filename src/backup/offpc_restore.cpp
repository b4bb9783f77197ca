#include "backup/offpc_restore.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "backup/content_check.hpp"
#include "backup/copies.hpp"
#include "lib/app_store.hpp"
#include "lib/commands_sync.hpp"
#include "lib/invoke_text.hpp"
#include "lib/local_time.hpp"
#include "lib/log.hpp"
#include "lib/os_error.hpp"
#include "lib/path_argument.hpp"
#include "repo/dataset_save.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"

namespace dv {

namespace fs = std::filesystem;
using std::chrono::system_clock;

std::string rfc3339_local(system_clock::time_point when) {
  const auto since = when.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  const long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out(text, n);
  if (nanos % 1000000 == 0 && nanos != 0) {
    std::snprintf(text, sizeof text, ".%03lld", nanos / 1000000);
    out += text;
  } else if (nanos % 1000 == 0 && nanos != 0) {
    std::snprintf(text, sizeof text, ".%06lld", nanos / 1000);
    out += text;
  } else if (nanos != 0) {
    std::snprintf(text, sizeof text, ".%09lld", nanos);
    out += text;
  }
  const long offset = local.tm_gmtoff;
  const long magnitude = std::labs(offset);
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600, (magnitude % 3600) / 60);
  return out + text;
}

Result<BackupInfo> backup_to_folder(AppStore& store, const std::string& folder) {
  const Result<fs::path> chosen = path_argument(folder);
  if (!chosen) return fail(chosen.error());
  if (store.read_needs_restore()) return fail(kRestoreBeforeCopying);
  const fs::path& dir = *chosen;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("Could not use that folder: " + os_error_text(ec));
  const std::string name = "dovanta-" + format_local(system_clock::now(), "%Y-%m-%d_%H%M%S") + ".sqlite";
  const fs::path target = dir / name;
  const std::string at = rfc3339_local(system_clock::now());
  {
    auto db = store.db.lock();
    if (db.poisoned()) return fail(kDatabaseLockPoisoned);
    if (Status s = upsert_setting(db->get(), "backup_folder", folder); !s) return fail(s.error());
    if (Status s = upsert_setting(db->get(), "last_offpc_backup_at", at); !s) return fail(s.error());
    if (Status s = vacuum_into(db->get(), target); !s) return fail(s.error());
    if (std::error_code synced = sync_file(target)) return fail(os_error_text(synced));
  }
  (void)sync_folder(target.parent_path().empty() ? fs::path(".") : target.parent_path());
  append_log(store.data_dir, "off-pc backup " + path_text(target));
  return BackupInfo{name, path_text(target), at};
}

namespace {

void remove_quietly(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

bool anything_at(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found || (ec && ec != std::errc::no_such_file_or_directory);
}

// Steps after the content was replaced: foreign keys on, a schema version this program knows,
// migrations up to the current version, a clean integrity check, and content that loads (a file
// can pass every check before and still hold a settings row or tables the page cannot read).
Status check_restored(sqlite3* db) {
  (void)exec(db, "PRAGMA foreign_keys=ON;");
  const Result<std::int32_t> version = current_schema_version(db);
  if (!version) return fail(version.error());
  if (*version > SUPPORTED_SCHEMA_VERSION) return fail(kRestoredNewer);
  if (Status migrated = run_migrations(db); !migrated) return migrated;
  Result<Statement> check = Statement::prepare(db, "PRAGMA integrity_check");
  if (!check) return fail(check.error());
  if (check->step() != SQLITE_ROW) return fail(last_error(db));
  if (check->column_text(0) != "ok") return fail(kRestoredIntegrity);
  return content_loads(db);
}

// The open connection's file, when that file is damaged: its quick check cannot run or does not
// answer "ok". Used only after the rollback copy failed, to tell a damaged file (which neither
// VACUUM INTO nor the online backup can read) from other failures such as a full disk.
std::optional<fs::path> damaged_database_file(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  if (file == nullptr || *file == '\0') return std::nullopt;
  Result<Statement> check = Statement::prepare(db, "PRAGMA quick_check");
  if (check && check->step() == SQLITE_ROW && check->column_text(0) == "ok") return std::nullopt;
  return fs::path(file);
}

// The usual restore, once the rollback copy exists: the online copy of the chosen file into the
// open database and the checks; any failure copies the rollback copy back.
Status replace_content(sqlite3* db, const fs::path& source, const fs::path& rollback) {
  Status restored = copy_database_into(db, source);
  if (restored) restored = check_restored(db);
  if (!restored) (void)copy_database_into(db, rollback);
  remove_quietly(rollback);
  return restored;
}

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
  fs::path named = file;
  named += suffix;
  return named;
}

// The files SQLite keeps beside a database; a stale one must never meet a new database file.
constexpr std::string_view kCompanions[] = {"-journal", "-wal", "-shm"};

// A name in the data folder for the damaged file that nothing else uses.
fs::path unused_aside_name(const fs::path& data_dir) {
  const std::string stamp = format_local_now("%Y-%m-%d_%H%M%S");
  fs::path candidate = data_dir / ("rostavo-damaged-" + stamp + ".sqlite");
  const auto taken = [](const fs::path& name) {
    if (anything_at(name)) return true;
    for (std::string_view suffix : kCompanions) {
      if (anything_at(with_suffix(name, suffix))) return true;
    }
    return false;
  };
  for (int n = 2; taken(candidate); ++n) {
    candidate = data_dir / ("rostavo-damaged-" + stamp + "-" + std::to_string(n) + ".sqlite");
  }
  return candidate;
}

// Moves the damaged file and its companions aside, and back again.
class SetAside {
 public:
  SetAside(fs::path live, fs::path aside) : live_(std::move(live)), aside_(std::move(aside)) {}

  Status move_aside() {
    std::error_code ec;
    fs::rename(live_, aside_, ec);
    if (ec) return fail(os_error_text(ec));
    moved_.push_back("");
    for (std::string_view suffix : kCompanions) {
      if (!anything_at(with_suffix(live_, suffix))) continue;
      fs::rename(with_suffix(live_, suffix), with_suffix(aside_, suffix), ec);
      if (ec) {
        const std::string text = os_error_text(ec);
        put_back();
        return fail(text);
      }
      moved_.emplace_back(suffix);
    }
    return {};
  }

  // Whatever now stands under the live names goes; the damaged files return to them.
  void put_back() {
    std::error_code ignored;
    for (std::string_view suffix : kCompanions) remove_quietly(with_suffix(live_, suffix));
    for (const std::string& suffix : moved_) fs::rename(with_suffix(aside_, suffix), with_suffix(live_, suffix), ignored);
    moved_.clear();
  }

 private:
  fs::path live_;
  fs::path aside_;
  std::vector<std::string> moved_;  // suffixes moved, "" for the file itself
};

// The restore over a file SQLite cannot read: the damaged file (with its journal) moves aside
// under a new name, a new file in its place receives the chosen backup and passes the checks,
// and only then replaces the store's connection. Any failure puts the damaged file back.
// The old connection stays open meanwhile: it never managed to read the file, so it holds no
// lock, no journal and no cached page, and keeping it means a failure needs no reopen.
Status restore_by_swap(const fs::path& data_dir, Connection& connection, const fs::path& live, const fs::path& source) {
  const fs::path aside = unused_aside_name(data_dir);
  SetAside damaged(live, aside);
  if (Status moved = damaged.move_aside(); !moved) return moved;

  Result<Connection> fresh = open_connection(live.string(), kReadWriteFlags);
  if (!fresh) {
    damaged.put_back();
    return fail(fresh.error());
  }
  (void)exec(fresh->get(), "PRAGMA foreign_keys=ON; PRAGMA journal_mode=DELETE;");
  Status restored = copy_database_into(fresh->get(), source);
  if (restored) restored = check_restored(fresh->get());
  if (!restored) {
    fresh->reset();
    damaged.put_back();
    return restored;
  }
  (void)sync_file(live);
  (void)sync_folder(live.parent_path());
  connection = std::move(*fresh);  // closes the connection to the damaged file, now aside
  append_log(data_dir, "damaged schedule kept as " + path_text(aside));
  return {};
}

// Whether `file` is the file the store has open: copying it into itself would wait on its own
// lock for the whole busy time-out and then fail.
bool is_open_database_file(AppStore& store, const fs::path& file) {
  std::string open_file;
  {
    auto db = store.db.lock();
    if (db.poisoned()) return false;
    const char* name = sqlite3_db_filename(db->get(), "main");
    if (name != nullptr) open_file = name;
  }
  std::error_code ec;
  return !open_file.empty() && fs::equivalent(file, open_file, ec) && !ec;
}

}  // namespace

Status restore_backup(AppStore& store, const std::string& path) {
  const Result<fs::path> chosen = path_argument(path);
  if (!chosen) return fail(chosen.error());
  const fs::path& source = *chosen;
  if (is_open_database_file(store, source)) return fail(kRestoreOntoItself);
  if (Result<std::int32_t> valid = validate_backup_file(source); !valid) return fail(valid.error());
  auto db = store.db.lock();
  if (db.poisoned()) return fail(kDatabaseLockPoisoned);

  const fs::path rollback = store.data_dir / kRollbackName;
  remove_quietly(rollback);  // left by a restore that the end of the process cut short
  const bool taken = anything_at(rollback);
  Status restored = vacuum_into(db->get(), rollback);
  if (restored) {
    restored = replace_content(db->get(), source, rollback);
  } else {
    if (!taken) remove_quietly(rollback);  // what a failed copy left behind is no rollback copy
    // A damaged file cannot be copied; after a failed start it is replaced as a file instead.
    std::optional<fs::path> damaged;
    if (store.read_needs_restore()) damaged = damaged_database_file(db->get());
    if (damaged) restored = restore_by_swap(store.data_dir, *db, *damaged, source);
  }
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

}  // namespace dv
