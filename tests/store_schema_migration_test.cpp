// Schema version reading and the migrations on new, old, current, newer and half-made files.
#include <gtest/gtest.h>

#include "store_test_support.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

using test::query_rows;
using test::query_text;

// The five preset rotations a new file must hold, in the form query_rows returns:
// id|name|cycle_length_days|pattern|anchor_date, each row ending in a newline. Each pattern has as
// many digits as its cycle length, for example 14 for the Pitman row.
constexpr const char* kPresets =
    "1|2-2-3 (Pitman)|14|10001100111001|2026-01-01\n"
    "2|3 on / 4 off, 4 on / 3 off|14|11100001111000|2026-01-01\n"
    "3|Week on / week off|14|11111110000000|2026-01-01\n"
    "4|4-on-4-off|8|11110000|2026-01-01\n"
    "5|Fixed weekdays (Mon\u2013Fri)|7|0111110|2026-01-01\n";

// A version-1 file: migration 1's tables and its history row.
Connection version_one_file(const std::filesystem::path& path) {
  // Builds migration 1's tables by running its SQL directly rather than through run_migrations,
  // then writes the history row by hand, so current_schema_version reads 1 and a later
  // run_migrations applies only migration 2.
  Connection db = test::open_file(path);
  EXPECT_TRUE(exec(db.get(), MIGRATIONS[0].sql).ok());
  EXPECT_TRUE(exec(db.get(), "INSERT INTO schema_version VALUES (1, '2024-05-01T10:00:00')").ok());
  return db;
}

TEST(StoreMigrations, NewFileGetsBothMigrationsInOneGo) {
  test::TempDir dir;
  Connection db = test::open_file(dir.path() / "new.sqlite");
  // A file with no schema_version table reads as version 0.
  ASSERT_EQ(*current_schema_version(db.get()), 0);
  ASSERT_TRUE(run_migrations(db.get()).ok());
  EXPECT_EQ(*current_schema_version(db.get()), 2);
  // One history row per migration, in the order they were applied.
  EXPECT_EQ(query_rows(db.get(), "SELECT version FROM schema_version ORDER BY rowid"), "1\n2\n");
  // The GLOB accepts only a date and time down to seconds with no zone suffix; a count of 2 means
  // both history rows have that form.
  EXPECT_EQ(query_text(db.get(), "SELECT COUNT(*) FROM schema_version WHERE applied_at GLOB "
                                 "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"),
            "2");
  EXPECT_EQ(query_rows(db.get(), "SELECT id, name, cycle_length_days, pattern, anchor_date FROM rotation ORDER BY id"),
            kPresets);
  // Ordering by rowid lists the tables in creation order, so a table added by a migration must be
  // added here at its place.
  EXPECT_EQ(query_rows(db.get(), "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"),
            "schema_version\nsettings\nperson\nshift\nrotation\nassignment\nweekday_rule\ntime_off_type\n"
            "time_off\nevent\nevent_exception\nday_override\nschedule_entry\nmonth_state\n");
  EXPECT_EQ(query_text(db.get(), "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('view','trigger')"), "0");
  EXPECT_EQ(query_text(db.get(), "SELECT COUNT(*) FROM time_off_type"), "0");
  EXPECT_EQ(query_text(db.get(), "SELECT COUNT(*) FROM settings"), "0");
  // Autocommit being on shows run_migrations left no transaction open.
  EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
}

// Rows 10, 11 and 13 contain the legacy text "3 on/4 off" in some letter case and are renamed,
// keeping their pattern and anchor; row 12 is untouched. Of the presets, only those not matched
// are added, with ids following the largest existing id.
TEST(StoreMigrations, VersionOneFileRenamesLegacyNamesAndSeedsOnlyMissingPresets) {
  test::TempDir dir;
  Connection db = version_one_file(dir.path() / "v1.sqlite");
  ASSERT_TRUE(exec(db.get(),
                   "INSERT INTO rotation VALUES (10, '2-2-3 Pitman (3 on/4 off, 4 on/3 off)', 14, '10001100111001', "
                   "'2025-05-05');"
                   "INSERT INTO rotation VALUES (11, 'Crew B 3 ON/4 OFF', 4, '1010', '2025-06-01');"
                   "INSERT INTO rotation VALUES (12, 'Our own', 8, '11110000', '2025-07-01');"
                   "INSERT INTO rotation VALUES (13, 'after 4 on/3 off', 3, '110', '2025-08-01');")
                  .ok());
  // The file reads as version 1, so only migration 2 runs.
  ASSERT_TRUE(run_migrations(db.get()).ok());
  EXPECT_EQ(query_rows(db.get(), "SELECT id, name, pattern, anchor_date FROM rotation ORDER BY id"),
            "10|2-2-3 (Pitman)|10001100111001|2025-05-05\n"
            "11|2-2-3 (Pitman)|1010|2025-06-01\n"  // LIKE ignores the case of ASCII letters
            "12|Our own|11110000|2025-07-01\n"
            "13|2-2-3 (Pitman)|110|2025-08-01\n"
            "14|3 on / 4 off, 4 on / 3 off|11100001111000|2025-05-05\n"
            "15|Week on / week off|11111110000000|2025-05-05\n"
            "16|Fixed weekdays (Mon\u2013Fri)|0111110|2025-05-05\n");
  EXPECT_EQ(query_rows(db.get(), "SELECT version FROM schema_version ORDER BY rowid"), "1\n2\n");
}

// The empty string leaves the file at the current version; the extra row makes it newer than any
// known migration.
TEST(StoreMigrations, CurrentAndNewerFilesAreLeftUnchanged) {
  for (const char* extra_row : {"", "INSERT INTO schema_version VALUES (3, '2030-01-01T00:00:00');"}) {
    test::TempDir dir;
    Connection db = test::open_migrated(dir.path() / "db.sqlite");
    ASSERT_TRUE(exec(db.get(), extra_row).ok());
    const std::string before = query_rows(db.get(), "SELECT * FROM schema_version") +
                               query_rows(db.get(), "SELECT * FROM rotation");
    // sqlite3_total_changes counts the rows written on this connection, so an equal count
    // afterwards shows run_migrations wrote nothing.
    const int changes = sqlite3_total_changes(db.get());
    ASSERT_TRUE(run_migrations(db.get()).ok()) << extra_row;
    EXPECT_EQ(sqlite3_total_changes(db.get()), changes);
    EXPECT_EQ(query_rows(db.get(), "SELECT * FROM schema_version") + query_rows(db.get(), "SELECT * FROM rotation"),
              before);
  }
}

TEST(StoreMigrations, SchemaVersionIsTheLargestRow) {
  struct Case {
    const char* rows;
    std::int32_t version;
  };
  // The version is the largest value whatever the insert order: (7,'x'),(3,'y') gives 7, and an
  // empty table gives 0.
  const Case cases[] = {{"", 0}, {"(2,'x'),(1,'y')", 2}, {"(1,'x'),(2,'y')", 2}, {"(2,'x')", 2}, {"(7,'x'),(3,'y')", 7}};
  for (const Case& c : cases) {
    test::TempDir dir;
    Connection db = test::open_file(dir.path() / "db.sqlite");
    ASSERT_TRUE(exec(db.get(), "CREATE TABLE schema_version (version INTEGER NOT NULL, applied_at TEXT NOT NULL)").ok());
    // An empty rows string leaves the table empty, since an INSERT with no values would not parse.
    if (*c.rows != '\0') {
      ASSERT_TRUE(exec(db.get(), (std::string("INSERT INTO schema_version VALUES ") + c.rows).c_str()).ok());
    }
    auto version = current_schema_version(db.get());
    ASSERT_TRUE(version.ok()) << version.error();
    EXPECT_EQ(*version, c.version) << c.rows;
  }
}

// In both cases the error carries SQLite's message, and the file is back to its state before
// run_migrations.
TEST(StoreMigrations, FailuresRollEverythingBack) {
  {  // tables of the schema without history: migration 1 stops at the first table that exists
    test::TempDir dir;
    Connection db = test::open_file(dir.path() / "db.sqlite");
    ASSERT_TRUE(exec(db.get(), "CREATE TABLE person (id INTEGER PRIMARY KEY, badge TEXT NOT NULL UNIQUE)").ok());
    const Status s = run_migrations(db.get());
    EXPECT_EQ(s.error(), "migration 1 failed: table person already exists");
    EXPECT_EQ(query_rows(db.get(), "SELECT name FROM sqlite_master WHERE type='table'"), "person\n");
    EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
  }
  {  // a history row that cannot be written undoes migration 2's rename
    test::TempDir dir;
    Connection db = test::open_file(dir.path() / "db.sqlite");
    std::string tables = MIGRATIONS[0].sql;
    // The number 24 is the length of "applied_at TEXT NOT NULL". The CHECK admits only 'old', so
    // the history row of version 1 can be written, but migration 2's own history row fails after
    // its rename has already run.
    tables.replace(tables.find("applied_at TEXT NOT NULL"), 24, "applied_at TEXT NOT NULL CHECK(applied_at = 'old')");
    ASSERT_TRUE(exec(db.get(), tables.c_str()).ok());
    ASSERT_TRUE(exec(db.get(),
                     "INSERT INTO schema_version VALUES (1, 'old');"
                     "INSERT INTO rotation VALUES (1, 'x 3 on/4 off', 2, '10', '2025-01-01');")
                    .ok());
    const Status s = run_migrations(db.get());
    EXPECT_EQ(s.error(), "migration 2 version row: CHECK constraint failed: applied_at = 'old'");
    // The rename of the legacy name is undone along with the failed history row.
    EXPECT_EQ(query_rows(db.get(), "SELECT id, name FROM rotation"), "1|x 3 on/4 off\n");
    EXPECT_EQ(query_rows(db.get(), "SELECT version FROM schema_version"), "1\n");
    EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
  }
}

TEST(StoreMigrations, FileThatIsNoDatabaseFailsWithSqliteText) {
  test::TempDir dir;
  const auto path = dir.path() / "text.sqlite";
  std::ofstream(path) << "this is not a database, just some text that is long enough to fill a header.....";
  // Opening the text file succeeds; the error appears only at the first read.
  Connection db = test::open_file(path);
  auto version = current_schema_version(db.get());
  ASSERT_FALSE(version.ok());
  EXPECT_EQ(version.error(), "file is not a database");
  EXPECT_EQ(run_migrations(db.get()).error(), "file is not a database");
}

}  // namespace
}  // namespace dv
