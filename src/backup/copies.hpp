// Copies and checks of SQLite database files: VACUUM INTO, row-count signatures, the backup
// file check and the online copy into the open database.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_descriptor.hpp"
#include "base/file_steps.hpp"
#include "base/result.hpp"
#include "store/db.hpp"

namespace dv {

// Writes a compacted copy of the open database to `destination`, a new private file (0600; its
// missing folders are made 0700). Refuses "backup already exists: <path>" when anything is there;
// a copy that fails leaves the empty file. The caller holds the db lock.
Status vacuum_into(sqlite3* db, const std::filesystem::path& destination);

// The total row count of the tables whose names are ASCII letters, digits and underscores.
Result<std::int64_t> table_signature(sqlite3* db);

// The first column of a table-list row, as text.
std::string table_name_from_row(sqlite3_stmt* row);

// The names of the database's own tables, in the order SQLite lists them, leaving out every name
// with a character other than ASCII letters, digits and the underscore: only these names go into
// SQL text.
Result<std::vector<std::string>> plain_table_names(sqlite3* db);

// table_signature of a file opened read-only.
Result<std::int64_t> file_signature(const std::filesystem::path& path);

// The file's schema version when it is an intact database the program understands; else one
// of the fixed refusal texts.
Result<std::int32_t> validate_backup_file(const std::filesystem::path& path);

// A backup file the planner chose, opened once and judged by its first bytes.
struct ChosenBackup {
  FileDescriptor descriptor;
  std::uint64_t size;  // when it was opened: no more of it is ever read
  FileIdentity file;
};

// "Choose a backup file." when `path` names nothing or no regular file; "That file is not a
// Dovanta database." when it does not begin as a SQLite database does. An empty file passes: SQLite
// reads it as an empty database, which the later checks refuse.
Result<ChosenBackup> open_chosen_backup(const std::filesystem::path& path);

// The chosen backup as copied through its descriptor into a private file (0600) of the folder
// given, and opened read-only there: memory stays small whatever the file's size, and nothing put
// in the chosen file's place or written to it later is read. The copy is removed with the object.
struct BackupCopy {
  FileRemovedAtEnd file;  // declared first, so that it goes after the connection
  Connection db;
};

inline constexpr std::string_view kBackupCopyName = ".restore-source.sqlite";

// The copy, at `folder`/.restore-source.sqlite (whatever an earlier restore cut short left there
// is removed first); the system's text when it cannot be made.
Result<BackupCopy> copy_chosen_backup(const ChosenBackup& chosen, const std::filesystem::path& folder);

// Removes from `folder` what a restore cut short by the end of the process leaves there and
// nothing can use again: the copy of the chosen backup, the size of that file, and its journal
// (regular files of this user's only). The rollback copy stays: it may be the only way back to
// what the file held, and the next restore replaces it.
void remove_restore_leftovers(const std::filesystem::path& folder);

// validate_backup_file's checks after the open, on a database already open.
Result<std::int32_t> validate_backup(sqlite3* db);

// "That file is not a Dovanta database." whatever the failure was.
std::string not_a_database_error(const std::string& ignored);

// Replaces the open database's whole content with the file's (online backup, one step of -1
// pages). The caller holds the db lock.
Status copy_database_into(sqlite3* db, const std::filesystem::path& source);
// The same from a database already open.
Status copy_database_into(sqlite3* db, sqlite3* source);

// A compacted copy of the open database's content (VACUUM INTO a private database in memory),
// changed by `adjust` when given, as the bytes of a database file. `db` must take URI file names,
// as the program's read-write connections do. The caller holds the db lock.
Result<std::string> vacuum_image(sqlite3* db, const std::function<Status(sqlite3* copy)>& adjust = {});

}  // namespace dv
