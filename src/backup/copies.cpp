#include "backup/copies.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/chosen_file.hpp"
#include "base/os_error.hpp"
#include "base/private_files.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotADatabase = "That file is not a Dovanta database.";
constexpr const char* kChooseABackupFile = "Choose a backup file.";

Result<Connection> open_read_only(const fs::path& path) { return open_connection(path.string(), SQLITE_OPEN_READONLY); }

bool is_plain_table_name(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

Result<std::int64_t> count_rows(sqlite3* db, const std::string& table) {
  auto statement = Statement::prepare(db, "SELECT COUNT(*) FROM " + table);
  if (!statement) return fail(statement.error());
  if (statement->step() != SQLITE_ROW) return fail(last_error(db));
  return statement->column_int(0);
}

}  // namespace

Status vacuum_into(sqlite3* db, const fs::path& to) {
  // Absolute, so that SQLite (whose connections accept URI file names) never reads a relative
  // name beginning "file:" as a URI.
  std::error_code absolute_ec;
  const fs::path destination = fs::absolute(to, absolute_ec);
  if (absolute_ec) return fail(os_error_text(absolute_ec));
  if (destination.has_parent_path()) {
    std::error_code ec;
    (void)make_private_folders(destination.parent_path(), ec);
    if (ec) return fail(os_error_text(ec));
  }
  // The copy is a private file (0600) that this call makes: SQLite writes into an empty file that
  // exists, and would make a new one with the umask's mode.
  {
    int error_number = 0;
    const Result<FileDescriptor> made = create_private_file(destination, error_number);
    if (!made) {
      return fail(error_number == EEXIST ? "backup already exists: " + destination.string() : made.error());
    }
  }
  // The path's own bytes go into the statement (a Linux path need not be valid UTF-8), with
  // each single quote doubled.
  std::string sql = "VACUUM INTO '";
  for (char c : destination.string()) {
    sql.push_back(c);
    if (c == '\'') sql.push_back('\'');
  }
  sql += "'";
  return exec(db, sql.c_str());
}

std::string table_name_from_row(sqlite3_stmt* row) {
  const auto* text = sqlite3_column_text(row, 0);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text),
                                                       static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
}

Result<std::vector<std::string>> plain_table_names(sqlite3* db) {
  std::vector<std::string> names;
  auto list = Statement::prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
  if (!list) return fail(list.error());
  int rc;
  while ((rc = list->step()) == SQLITE_ROW) {
    std::string name = table_name_from_row(list->get());
    if (is_plain_table_name(name)) names.push_back(std::move(name));
  }
  if (rc != SQLITE_DONE) return fail(last_error(db));
  return names;
}

Result<std::int64_t> table_signature(sqlite3* db) {
  // Every name is listed before any table is counted.
  const Result<std::vector<std::string>> names = plain_table_names(db);
  if (!names) return fail(names.error());
  std::int64_t total = 0;
  for (const std::string& name : *names) {
    auto count = count_rows(db, name);
    if (!count) return fail(count.error());
    total += *count;
  }
  return total;
}

Result<std::int64_t> file_signature(const fs::path& path) {
  auto db = open_read_only(path);
  if (!db) return fail(db.error());
  return table_signature(db->get());
}

std::string not_a_database_error(const std::string&) { return kNotADatabase; }

Result<std::int32_t> validate_backup_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return fail(kChooseABackupFile);
  auto db = open_read_only(path);
  if (!db) return fail(kNotADatabase);
  return validate_backup(db->get());
}

Result<ChosenBackup> open_chosen_backup(const fs::path& path) {
  int error_number = 0;
  Result<OpenedFile> file = open_chosen_file(path, error_number);
  if (!file) {
    const bool nothing_there = error_number == 0 || error_number == ENOENT || error_number == ENOTDIR;
    return fail(nothing_there ? kChooseABackupFile : kNotADatabase);
  }
  // Every SQLite database file begins with these 16 bytes; a video or a disk image is refused
  // here, having cost one small read.
  constexpr std::string_view kHeader("SQLite format 3\0", 16);
  if (file->size > 0) {
    const Result<std::string> start = read_start(file->descriptor, kHeader.size());
    if (!start || *start != kHeader) return fail(kNotADatabase);
  }
  const FileIdentity identity = file->descriptor.identity();
  return ChosenBackup{std::move(file->descriptor), file->size, identity};
}

void remove_restore_leftovers(const fs::path& folder) {
  const fs::path copy = folder / kBackupCopyName;
  remove_own_file(copy);
  remove_own_file(with_suffix(copy, "-journal"));  // a journal that is not a copy's must never meet one
}

Result<BackupCopy> copy_chosen_backup(const ChosenBackup& chosen, const fs::path& folder) {
  const fs::path name = folder / kBackupCopyName;
  remove_restore_leftovers(folder);
  int error_number = 0;
  const Result<FileDescriptor> copy = create_new_file(name, error_number, 0600);
  if (!copy) return fail(copy.error());
  FileRemovedAtEnd removed(name);
  if (Status copied = copy_start(chosen.descriptor, chosen.size, *copy); !copied) return fail(copied.error());
  // A database last written in WAL mode is read as one in rollback mode: what is in the file
  // itself is the whole database once its log was checkpointed, as after every clean close.
  constexpr off_t kWriteVersion = 18;
  const Result<std::string> header = read_start(*copy, kWriteVersion + 2);
  if (header && header->size() == kWriteVersion + 2 && (*header)[kWriteVersion] == 2 && (*header)[kWriteVersion + 1] == 2) {
    const char rollback_mode[] = {1, 1};
    if (::pwrite(copy->get(), rollback_mode, 2, kWriteVersion) != 2) return fail(os_error_text(errno));
  }
  Result<Connection> db = open_read_only(name);
  if (!db) return fail(kNotADatabase);
  return BackupCopy{std::move(removed), std::move(*db)};
}

Result<std::int32_t> validate_backup(sqlite3* db) {
  {
    auto check = Statement::prepare(db, "PRAGMA integrity_check");
    if (!check || check->step() != SQLITE_ROW) return fail(kNotADatabase);
    if (check->column_text(0) != "ok") {
      return fail("That backup failed its integrity check. The current schedule was left untouched.");
    }
  }
  auto version = current_schema_version(db);
  if (!version) return fail(not_a_database_error(version.error()));
  if (*version == 0) return fail("That file is not a Rostavo database.");
  if (*version > SUPPORTED_SCHEMA_VERSION) {
    return fail("That backup is from a newer version (schema " + std::to_string(*version) +
                "). This app understands schema " + std::to_string(SUPPORTED_SCHEMA_VERSION) + ".");
  }
  return *version;
}

Status copy_database_into(sqlite3* db, const fs::path& source) {
  auto from = open_read_only(source);
  if (!from) return fail(from.error());
  return copy_database_into(db, from->get());
}

Status copy_database_into(sqlite3* db, sqlite3* source) {
  sqlite3_backup* backup = sqlite3_backup_init(db, "main", source, "main");
  if (backup == nullptr) return fail(last_error(db));
  const int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) return fail(sqlite3_errstr(rc));
  return {};
}

Result<std::string> vacuum_image(sqlite3* db, const std::function<Status(sqlite3* copy)>& adjust) {
  // A name of this process alone; the database lives while `target` is open.
  static std::atomic<unsigned> copies{0};
  const std::string name = "file:/dovanta-copy-" + std::to_string(++copies) + "?vfs=memdb";
  Result<Connection> target =
      open_connection(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  if (!target) return fail(target.error());
  if (Status vacuumed = exec(db, ("VACUUM INTO '" + name + "'").c_str()); !vacuumed) return fail(vacuumed.error());
  if (adjust) {
    if (Status adjusted = adjust(target->get()); !adjusted) return fail(adjusted.error());
  }
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(target->get(), "main", &size, 0);
  if (bytes == nullptr || size <= 0) {
    sqlite3_free(bytes);
    return fail(sqlite3_errstr(SQLITE_NOMEM));
  }
  std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  sqlite3_free(bytes);
  return image;
}

}  // namespace dv
