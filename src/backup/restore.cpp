#include "backup/restore.hpp"

#include <sys/stat.h>

#include <optional>

#include "backup/content_check.hpp"
#include "backup/copies.hpp"
#include "backup/damaged_file_swap.hpp"
#include "base/file_steps.hpp"
#include "store/schema.hpp"

namespace dv {

namespace fs = std::filesystem;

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

namespace {

// The usual restore, once the rollback copy exists: the online copy of the chosen file into the
// open database and the checks; any failure copies the rollback copy back.
Status replace_content(sqlite3* db, sqlite3* source, const fs::path& rollback) {
  Status restored = copy_database_into(db, source);
  if (restored) restored = check_restored(db);
  if (!restored) (void)copy_database_into(db, rollback);
  remove_quietly(rollback);
  return restored;
}

}  // namespace

bool is_open_database_file(sqlite3* db, const FileIdentity& file) {
  const char* name = sqlite3_db_filename(db, "main");
  struct stat open_file {};
  return name != nullptr && *name != '\0' && ::stat(name, &open_file) == 0 &&
         FileIdentity{open_file.st_dev, open_file.st_ino} == file;
}

Status restore_content(Connection& connection, const fs::path& data_dir, sqlite3* source, bool needs_restore) {
  const fs::path rollback = data_dir / kRollbackName;
  remove_quietly(rollback);  // left by a restore that the end of the process cut short
  const bool taken = anything_at(rollback);
  Status restored = vacuum_into(connection.get(), rollback);
  if (restored) return replace_content(connection.get(), source, rollback);
  if (!taken) remove_quietly(rollback);  // what a failed copy left behind is no rollback copy
  // A damaged file cannot be copied; after a failed start it is replaced as a file instead.
  std::optional<fs::path> damaged;
  if (needs_restore) damaged = damaged_database_file(connection.get());
  if (damaged) restored = restore_by_swap(data_dir, connection, *damaged, source);
  return restored;
}

}  // namespace dv
