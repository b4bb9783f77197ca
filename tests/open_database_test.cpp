// The start-up open: sweep, folders, outcomes and log lines; AppStore's poisoned locks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/open_database.hpp"
#include "store_test_support.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;
using test::query_text;

// Returns an empty string when the path is missing or is a folder, so a folder standing in for the
// database compares like an empty file.
std::string file_bytes(const fs::path& path) {
  if (!fs::is_regular_file(path)) return "";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the log that open_database writes and returns only the message parts, one per line, so
// tests can compare outcomes without the changing time stamps.
std::string read_log(const fs::path& data_dir) {
  std::ifstream in(data_dir / "logs" / "rostavo.log");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  std::string messages;  // each line without its time stamp ("YYYY-MM-DD HH:MM:SS ")
  std::size_t start = 0;
  // Each line is expected to end with a newline and to begin with the 20-character stamp.
  while (start < all.size()) {
    const std::size_t end = all.find('\n', start);
    // Skips the stamp and drops the newline: a 26-character line "<stamp>opened" with its newline
    // at offset 26 gives substr(20, 6), which is "opened".
    messages += all.substr(start + 20, end - start - 20) + "\n";
    start = end + 1;
  }
  return messages;
}

// A missing nested data folder is created along with "backup" and "logs", but not "backups". The
// fresh database is migrated to version 2 with foreign keys on and the delete journal mode.
TEST(OpenDatabase, FirstStartInAMissingFolder) {
  test::TempDir dir;
  const fs::path data = dir.path() / "Documents" / "Dovanta";
  auto store = open_database(data);
  EXPECT_TRUE(fs::is_directory(data / "backup"));
  EXPECT_TRUE(fs::is_directory(data / "logs"));
  EXPECT_FALSE(fs::exists(data / "backups"));
  EXPECT_TRUE(fs::is_regular_file(data / "rostavo.sqlite"));
  EXPECT_EQ(read_log(data), "opened\n");
  EXPECT_EQ(store->data_dir, data);
  EXPECT_FALSE(store->read_needs_restore());
  EXPECT_FALSE(store->read_open_error().has_value());
  auto db = store->db.lock();
  EXPECT_FALSE(db.poisoned());
  EXPECT_EQ(*current_schema_version(db->get()), 2);
  EXPECT_EQ(query_text(db->get(), "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(query_text(db->get(), "PRAGMA journal_mode"), "delete");
}

// A schema_version row above the known version neither triggers a restore nor changes the table.
// The count of 3 shows that open_database added or removed no rows.
TEST(OpenDatabase, NewerSchemaOpensUnchanged) {
  test::TempDir dir;
  {
    Connection db = test::open_migrated(dir.path() / "rostavo.sqlite");
    ASSERT_TRUE(exec(db.get(), "INSERT INTO schema_version VALUES (3, 'x')").ok());
  }
  auto store = open_database(dir.path());
  EXPECT_EQ(read_log(dir.path()), "opened\n");
  EXPECT_FALSE(store->read_needs_restore());
  EXPECT_EQ(query_text(store->db.lock()->get(), "SELECT COUNT(*) FROM schema_version"), "3");
}

// Each case damages the database file differently, and each one must end with a restore request, a
// user-facing error, a log line and a usable connection.
TEST(OpenDatabase, DamagedFilesAskForARestore) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& file);
    const char* open_error;
    const char* log;
    // Whether the fallback connection has no file name, which sqlite3_db_filename reports as an
    // empty string for a temporary or in-memory database.
    bool in_memory;
  };
  const Case cases[] = {
      {"text file", [](const fs::path& f) { std::ofstream(f) << std::string(200, 'x'); },
       "The schedule file failed its integrity check.", "integrity check failed\n", false},
      {"folder in place of the file", [](const fs::path& f) { fs::create_directories(f); },
       "Could not open the schedule file: unable to open database file",
       "open failed: unable to open database file\n", true},
      {"tables without history",
       [](const fs::path& f) {
         // A settings table with no migration history makes migration 1 collide with it, so the
         // open reports a failed migration rather than a failed integrity check.
         Connection db = test::open_file(f);
         ASSERT_TRUE(exec(db.get(), "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)").ok());
       },
       "migration 1 failed: table settings already exists",
       "migration failed: migration 1 failed: table settings already exists\n", false},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const fs::path file = dir.path() / "rostavo.sqlite";
    c.prepare(file);
    // Captured so the test can check that a damaged file is left as it was; for the folder case
    // this is empty.
    const std::string before = file_bytes(file);
    auto store = open_database(dir.path());
    EXPECT_TRUE(store->read_needs_restore()) << c.what;
    EXPECT_EQ(store->read_open_error().value_or("<none>"), c.open_error) << c.what;
    EXPECT_EQ(read_log(dir.path()), c.log) << c.what;
    auto db = store->db.lock();
    // Even after a failed open, the store holds an open connection rather than a null one.
    ASSERT_TRUE(*db) << c.what;
    EXPECT_EQ(std::string(sqlite3_db_filename(db->get(), "main")).empty(), c.in_memory) << c.what;
    // Only the text-file case starts with 200 bytes, and that file must still match them byte for
    // byte after the open.
    if (!c.in_memory && before.size() == 200) {
      EXPECT_EQ(file_bytes(file), before) << c.what;
    }
  }
}

TEST(OpenDatabase, SweepRemovesOnlyStaleCopies) {
  // Each name is paired with whether the sweep should delete it. Matching is case-sensitive, the
  // name must end exactly in ".sqlite", and "dovanta-backup.sqlite" is kept.
  const std::pair<const char*, bool> names[] = {
      {"rostavo-2024-01-01.sqlite", true},  {"dovanta-20260301-101500.sqlite", true},
      {"dovanta-.sqlite", true},            {"dovanta-backup.sqlite", false},
      {"dovanta-backup.sqlite.tmp", false}, {"dovanta-backup.sqlite.previous", false},
      {"dovanta-x.sqlite.tmp", false},      {"rostavo.sqlite", false},
      {"other-1.sqlite", false},            {"dovanta-1.sqlite-journal", false},
      {"Dovanta-1.sqlite", false},          {"dovanta-1.SQLITE", false},
  };
  // Checks the name predicate alone before the sweep touches any files.
  for (const auto& [name, stale] : names) EXPECT_EQ(is_stale_backup_name(name), stale) << name;

  test::TempDir dir;
  // Both folders get the same files, plus a directory whose name matches the stale pattern, which
  // must survive because only files are removed.
  for (const char* folder : {"backup", "backups"}) {
    fs::create_directories(dir.path() / folder / "dovanta-folder.sqlite");
    for (const auto& [name, stale] : names) std::ofstream(dir.path() / folder / name) << "x";
  }
  auto store = open_database(dir.path());
  for (const char* folder : {"backup", "backups"}) {
    for (const auto& [name, stale] : names) EXPECT_EQ(fs::exists(dir.path() / folder / name), !stale) << folder << "/" << name;
    EXPECT_TRUE(fs::is_directory(dir.path() / folder / "dovanta-folder.sqlite"));
  }
}

TEST(AppStoreLocks, AnExceptionWhileHoldingPoisonsForGood) {
  test::TempDir dir;
  auto store = open_database(dir.path());
  {
    auto guard = store->needs_restore.lock();
    EXPECT_FALSE(guard.poisoned());
  }
  EXPECT_FALSE(store->read_needs_restore());  // a normal release leaves no mark

  // The guard is destroyed during unwinding, which marks the lock as poisoned from then on.
  auto throw_while_holding = [](auto& lock) {
    try {
      auto guard = lock.lock();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  };
  throw_while_holding(store->needs_restore);
  throw_while_holding(store->open_error);
  throw_while_holding(store->db);
  // The read helpers fall back differently on a poisoned lock: the flag reads as true and the
  // message reads as empty.
  EXPECT_TRUE(store->read_needs_restore());             // poisoned flag reads as true
  EXPECT_FALSE(store->read_open_error().has_value());   // poisoned message reads as none
  auto db = store->db.lock();
  EXPECT_TRUE(db.poisoned());
  EXPECT_TRUE(*db);  // still usable by whoever decides to

  // a guard taken while an exception is already in flight is poisoned only by a new one
  PoisonableMutex<int> value(1);
  // Its destructor runs while the exception from the throw below is already unwinding, so the
  // guard it takes and releases must not poison the mutex.
  struct TakesLockInDestructor {
    PoisonableMutex<int>& m;
    ~TakesLockInDestructor() { auto g = m.lock(); }
  };
  try {
    TakesLockInDestructor t{value};
    throw std::runtime_error("unwinding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(value.lock().poisoned());
}

}  // namespace
}  // namespace dv
