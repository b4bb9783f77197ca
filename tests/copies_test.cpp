// Database copies and checks: VACUUM INTO, signatures, the backup-file check, the online copy.
#include <gtest/gtest.h>

#include "backup/copies.hpp"
#include "repo/dataset_load.hpp"
#include "store_test_support.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;
using test::query_rows;
using test::query_text;

// Reads a whole file as raw bytes, so the checks below can show that a call left a file's bytes
// unchanged.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// vacuum_into makes missing parent folders, accepts quotes and non-UTF-8 bytes in the path,
// refuses any path already taken, and reports the OS error when a parent is not a folder.
TEST(Copies, VacuumIntoWritesNewFilesOnly) {
  test::TempDir dir;
  Connection db = test::open_migrated(dir.path() / "rostavo.sqlite");
  ASSERT_TRUE(exec(db.get(), "INSERT INTO settings VALUES ('paper', 'legal')").ok());

  // a Linux file name need not be UTF-8: the copy lands at exactly the bytes given
  const fs::path targets[] = {dir.path() / "new" / "deeper" / "copy.sqlite", dir.path() / "O'Brien" / "it's.sqlite",
                              dir.path() / "bytes-\xff\xfe.sqlite"};
  // Each copy must open, hold the settings row inserted above, and pass the backup check.
  for (const fs::path& target : targets) {
    ASSERT_TRUE(vacuum_into(db.get(), target).ok()) << target;
    Connection copy = test::open_file(target);
    EXPECT_EQ(query_text(copy.get(), "SELECT value FROM settings WHERE key = 'paper'"), "legal");
    EXPECT_EQ(validate_backup_file(target).ok(), true);
  }
  // A lossy name conversion would have turned the two invalid bytes into replacement characters;
  // that name must not exist.
  EXPECT_FALSE(fs::exists(dir.path() / "bytes-\uFFFD\uFFFD.sqlite"));

  // A taken file with known content, and a folder at a file's name: both must be refused.
  std::ofstream(dir.path() / "taken.sqlite") << "keep me";
  fs::create_directory(dir.path() / "folder.sqlite");
  for (const fs::path& taken : {dir.path() / "taken.sqlite", dir.path() / "folder.sqlite"}) {
    const Status s = vacuum_into(db.get(), taken);
    EXPECT_EQ(s.error(), "backup already exists: " + taken.string());
  }
  // The refusal must leave the existing file's bytes as they were.
  EXPECT_EQ(file_bytes(dir.path() / "taken.sqlite"), "keep me");

  // A plain file used as a folder on the path makes the copy fail with the system's "Not a
  // directory" error.
  std::ofstream(dir.path() / "plain-file") << "x";
  const Status blocked = vacuum_into(db.get(), dir.path() / "plain-file" / "copy.sqlite");
  EXPECT_EQ(blocked.error(), "Not a directory (os error 20)");
}

// A fresh migrated database counts 7. Rows in tables whose names hold a dash, a blank or a
// non-ASCII letter leave that count unchanged.
TEST(Copies, SignaturesCountPlainTablesOnly) {
  test::TempDir dir;
  Connection a = test::open_migrated(dir.path() / "a.sqlite");
  Connection b = test::open_migrated(dir.path() / "b.sqlite");
  const auto base = table_signature(a.get());
  ASSERT_TRUE(base.ok());
  EXPECT_EQ(*base, 7);  // two history rows and five rotations

  ASSERT_TRUE(exec(a.get(), "CREATE TABLE \"odd-name\" (x); INSERT INTO \"odd-name\" VALUES (1),(2);"
                            "CREATE TABLE \"with blank\" (x); INSERT INTO \"with blank\" VALUES (1);"
                            "CREATE TABLE \"caf\u00e9\" (x); INSERT INTO \"caf\u00e9\" VALUES (1);")
                  .ok());
  EXPECT_EQ(*table_signature(a.get()), 7);

  // same tables and counts, different content: equal signatures
  ASSERT_TRUE(exec(a.get(), "INSERT INTO settings VALUES ('paper', 'a4')").ok());
  ASSERT_TRUE(exec(b.get(), "INSERT INTO settings VALUES ('subtitle', 'x')").ok());
  EXPECT_EQ(*table_signature(a.get()), *table_signature(b.get()));
  // 7 from the migrated tables plus b's one settings row gives 8.
  EXPECT_EQ(*file_signature(dir.path() / "b.sqlite"), 8);

  // A missing path is an error, and checking it must not create the file.
  auto missing = file_signature(dir.path() / "missing.sqlite");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "unable to open database file");
  EXPECT_FALSE(fs::exists(dir.path() / "missing.sqlite"));

  // table_name_from_row reads the first column of the current row, here the text 'first'.
  auto list = Statement::prepare(a.get(), "SELECT 'first', 2");
  ASSERT_TRUE(list.ok() && list->step() == SQLITE_ROW);
  EXPECT_EQ(table_name_from_row(list->get()), "first");
}

TEST(Copies, ValidateBackupFileOutcomes) {
  test::TempDir dir;
  const fs::path d = dir.path();
  // Each file is a migrated database plus the extra SQL given, such as a later version row.
  auto schema_file = [&](const char* name, const char* extra) {
    Connection db = test::open_migrated(d / name);
    EXPECT_TRUE(exec(db.get(), extra).ok()) << name;
    return d / name;
  };
  const fs::path current = schema_file("v2.sqlite", "");
  const fs::path newer = schema_file("v3.sqlite", "INSERT INTO schema_version VALUES (3, 'x')");
  const fs::path older = d / "v1.sqlite";
  {
    Connection db = test::open_file(older);
    ASSERT_TRUE(exec(db.get(), MIGRATIONS[0].sql).ok());
    ASSERT_TRUE(exec(db.get(), "INSERT INTO schema_version VALUES (1, 'x')").ok());
  }
  const fs::path other = d / "other.sqlite";
  { ASSERT_TRUE(exec(test::open_file(other).get(), "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x')").ok()); }
  const fs::path empty_history = d / "empty-history.sqlite";
  { ASSERT_TRUE(exec(test::open_file(empty_history).get(), "CREATE TABLE schema_version (version INTEGER)").ok()); }
  const fs::path text_version = d / "text-version.sqlite";
  {
    Connection db = test::open_file(text_version);
    ASSERT_TRUE(exec(db.get(), "CREATE TABLE schema_version (version, applied_at); INSERT INTO schema_version VALUES ('two', 'x')").ok());
  }
  // writable_schema rewrites the index definition without rebuilding its entries, so only an
  // integrity check finds the mismatch.
  const fs::path damaged = d / "damaged.sqlite";
  {
    Connection db = test::open_file(damaged);
    ASSERT_TRUE(exec(db.get(),
                     "CREATE TABLE schema_version (version INTEGER NOT NULL, applied_at TEXT NOT NULL);"
                     "INSERT INTO schema_version VALUES (2, 'x');"
                     "CREATE TABLE t (a, b); CREATE INDEX t_a ON t (a);"
                     "INSERT INTO t VALUES (1, 10), (2, 20), (3, 30);"
                     // the index now claims to cover b, which its entries do not hold
                     "PRAGMA writable_schema=ON;"
                     "UPDATE sqlite_master SET sql = 'CREATE INDEX t_a ON t (b)' WHERE name = 't_a';")
                    .ok());
  }
  // A text file and a zero-length file, both named like databases.
  std::ofstream(d / "text.sqlite") << "just some text in a file that is named like a database, nothing else";
  std::ofstream(d / "zero.sqlite").close();
  fs::create_directory(d / "folder.sqlite");

  // Each case holds a path and the result expected from checking it.
  struct Case {
    fs::path path;
    const char* result;  // the version, or the refusal
  };
  const Case cases[] = {
      {current, "2"},
      {older, "1"},
      {newer, "That backup is from a newer version (schema 3). This app understands schema 2."},
      {other, "That file is not a Rostavo database."},
      {empty_history, "That file is not a Rostavo database."},
      {d / "zero.sqlite", "That file is not a Rostavo database."},
      {d / "text.sqlite", "That file is not a Dovanta database."},
      {text_version, "That file is not a Dovanta database."},  // the version cannot be read
      {damaged, "That backup failed its integrity check. The current schedule was left untouched."},
      {d / "folder.sqlite", "Choose a backup file."},
      {d / "missing.sqlite", "Choose a backup file."},
  };
  // The file's bytes are taken before the check so they can be compared after it. Folders and
  // missing paths are skipped.
  for (const Case& c : cases) {
    const std::string before = fs::is_regular_file(c.path) ? file_bytes(c.path) : "";
    auto result = validate_backup_file(c.path);
    // A version and a refusal both become one string, so one comparison covers both outcomes.
    EXPECT_EQ(result.ok() ? std::to_string(*result) : result.error(), c.result) << c.path;
    if (fs::is_regular_file(c.path)) EXPECT_EQ(file_bytes(c.path), before) << c.path;
  }
  EXPECT_EQ(not_a_database_error("anything"), "That file is not a Dovanta database.");
}

// copy_database_into swaps the open connection's whole content for a file's content, dropping
// tables the source lacks.
TEST(Copies, CopyDatabaseIntoReplacesTheWholeContent) {
  test::TempDir dir;
  const fs::path source = dir.path() / "v1.sqlite";
  {
    Connection db = test::open_file(source);
    ASSERT_TRUE(exec(db.get(), MIGRATIONS[0].sql).ok());
    ASSERT_TRUE(exec(db.get(),
                     "INSERT INTO schema_version VALUES (1, 'x');"
                     "INSERT INTO person VALUES (3, 'P3', 'Pat', 'full', 1, NULL);"
                     "INSERT INTO rotation VALUES (1, '2-2-3 Pitman (3 on/4 off, 4 on/3 off)', 14, '10001100111001', "
                     "'2025-02-03');")
                    .ok());
  }
  // The open database has a settings row and an extra table, and neither one is in the source.
  Connection open = test::open_migrated(dir.path() / "rostavo.sqlite");
  ASSERT_TRUE(exec(open.get(), "INSERT INTO settings VALUES ('paper', 'legal'); CREATE TABLE extra (x);").ok());

  // After the copy, the version is the source's 1, the person is P3, and both settings and extra
  // are gone.
  ASSERT_TRUE(copy_database_into(open.get(), source).ok());
  EXPECT_EQ(*current_schema_version(open.get()), 1);
  EXPECT_EQ(query_rows(open.get(), "SELECT badge FROM person"), "P3\n");
  EXPECT_EQ(query_text(open.get(), "SELECT COUNT(*) FROM settings"), "0");
  EXPECT_EQ(query_text(open.get(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'extra'"), "0");
  // Running the migrations over the copied version-1 content renames the rotation, and the result
  // must still load as a dataset.
  ASSERT_TRUE(run_migrations(open.get()).ok());
  EXPECT_EQ(query_text(open.get(), "SELECT name FROM rotation WHERE id = 1"), "2-2-3 (Pitman)");
  EXPECT_TRUE(load_dataset(open.get()).ok());

  // A source that cannot be opened gives the open error and leaves the open database's content in
  // place.
  const Status missing = copy_database_into(open.get(), dir.path() / "missing.sqlite");
  EXPECT_EQ(missing.error(), "unable to open database file");
  EXPECT_EQ(query_rows(open.get(), "SELECT badge FROM person"), "P3\n");
}

}  // namespace
}  // namespace dv
