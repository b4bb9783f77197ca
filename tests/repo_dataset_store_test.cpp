// Saving and loading the dataset on real database files.
#include <gtest/gtest.h>

#include <algorithm>

#include "repo/dataset_load.hpp"
#include "repo/dataset_save.hpp"
#include "store_test_support.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

using test::query_rows;
using test::query_text;

// Each test gets a freshly migrated file in its own temporary folder.
class DatasetStore : public ::testing::Test {
 protected:
  // SetUp opens the file before every test.
  void SetUp() override { db_ = test::open_migrated(dir_.path() / "rostavo.sqlite"); }
  // Gives the raw handle that the repo functions and query helpers take.
  sqlite3* db() { return db_.get(); }

  // Returns the stored dataset as writer text, so whole datasets compare in one step. On a failed
  // load it records the failure and returns a text no writer output can equal.
  std::string loaded_text() {
    auto loaded = load_dataset(db());
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
    return loaded.ok() ? write_dataset(*loaded) : "<load failed>";
  }

  // The folder is declared before the connection, so it is destroyed after the connection has
  // closed the file inside it.
  test::TempDir dir_;
  Connection db_;
};

// The dataset in the order the loader returns its lists.
Dataset in_load_order(Dataset d) {
  // The dataset is taken by value, so sorting never disturbs the caller's fixture. People,
  // rotations, assignments, rules, types and events go by id.
  std::sort(d.people.begin(), d.people.end(), [](auto& a, auto& b) { return a.id < b.id; });
  // Shifts go by print order, with id breaking ties.
  std::sort(d.shifts.begin(), d.shifts.end(),
            [](auto& a, auto& b) { return std::tie(a.printOrder, a.id) < std::tie(b.printOrder, b.id); });
  std::sort(d.rotations.begin(), d.rotations.end(), [](auto& a, auto& b) { return a.id < b.id; });
  std::sort(d.assignments.begin(), d.assignments.end(), [](auto& a, auto& b) { return a.id < b.id; });
  std::sort(d.weekdayRules.begin(), d.weekdayRules.end(), [](auto& a, auto& b) { return a.id < b.id; });
  std::sort(d.timeOffTypes.begin(), d.timeOffTypes.end(), [](auto& a, auto& b) { return a.id < b.id; });
  // Time off goes by start date, then id.
  std::sort(d.timeOff.begin(), d.timeOff.end(),
            [](auto& a, auto& b) { return std::tie(a.startDate, a.id) < std::tie(b.startDate, b.id); });
  std::sort(d.events.begin(), d.events.end(), [](auto& a, auto& b) { return a.id < b.id; });
  // Exceptions have no id in the dataset, so stable_sort keeps equal dates in the dataset's own
  // order.
  std::stable_sort(d.eventExceptions.begin(), d.eventExceptions.end(),
                   [](auto& a, auto& b) { return a.date < b.date; });
  // Overrides go by date, then id.
  std::sort(d.overrides.begin(), d.overrides.end(),
            [](auto& a, auto& b) { return std::tie(a.date, a.id) < std::tie(b.date, b.id); });
  return d;
}

// A new file holds default settings, empty lists and five preset rotations.
TEST_F(DatasetStore, NewDatabaseLoadsDefaultsAndPresets) {
  auto loaded = load_dataset(db());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  Dataset expected;
  // Copying the loaded rotations into an otherwise default Dataset means the text comparison
  // checks only that all else is default and empty.
  expected.rotations = loaded->rotations;
  EXPECT_EQ(write_dataset(*loaded), write_dataset(expected));
  ASSERT_EQ(loaded->rotations.size(), 5u);
  EXPECT_EQ(loaded->rotations[0].name, "2-2-3 (Pitman)");
  EXPECT_EQ(loaded->rotations[4].id, 5);
}

// Every fixture must come back in load order. Saving the loaded dataset again must change nothing.
TEST_F(DatasetStore, FixturesRoundTripThroughTheDatabase) {
  for (const char* name : {"small.json", "medium.json", "large.json"}) {
    const Dataset fixture = test::fixture_dataset(name);
    ASSERT_TRUE(save_dataset(db(), fixture, false).ok()) << name;
    const std::string loaded = loaded_text();
    EXPECT_EQ(loaded, write_dataset(in_load_order(fixture))) << name;
    // a loaded dataset saved again comes back as exactly the same text
    ASSERT_TRUE(save_dataset(db(), *read_dataset_text(loaded), false).ok()) << name;
    EXPECT_EQ(loaded_text(), loaded) << name;
    // The save must leave foreign-key checking on afterwards.
    EXPECT_EQ(query_text(db(), "PRAGMA foreign_keys"), "1");
  }
}

// A second identical save leaves every table's rows the same, ids included.
TEST_F(DatasetStore, SavingTwiceLeavesTheSameRows) {
  const Dataset fixture = test::fixture_dataset("medium.json");
  const std::string tables[] = {"person", "shift", "rotation", "assignment", "weekday_rule", "time_off_type",
                                "time_off", "event", "event_exception", "day_override", "settings"};
  // The dump lists every row of every table, ordered by its first column.
  auto dump = [&] {
    std::string all;
    for (const auto& t : tables) all += t + ":\n" + query_rows(db(), "SELECT * FROM " + t + " ORDER BY 1");
    return all;
  };
  ASSERT_TRUE(save_dataset(db(), fixture, false).ok());
  const std::string first = dump();
  ASSERT_TRUE(save_dataset(db(), fixture, false).ok());
  EXPECT_EQ(dump(), first);
  ASSERT_FALSE(fixture.eventExceptions.empty());
  // The recursive query builds "1,2,…,n" for n exceptions, so the exception ids must run from 1
  // with no gaps. With 4 exceptions both sides read "1,2,3,4".
  EXPECT_EQ(query_text(db(), "SELECT group_concat(id) FROM (SELECT id FROM event_exception ORDER BY id)"),
            query_text(db(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                 std::to_string(fixture.eventExceptions.size()) + ") SELECT group_concat(i) FROM n"));
}

// Pins how values are stored: an empty ruleDetail as SQL NULL rather than the text "null", flags
// as 0 and 1, and settings as text rows in a fixed key order. The optional settings have no rows
// at all when empty.
TEST_F(DatasetStore, StoredFormsOfValues) {
  Dataset d;
  d.people.push_back({1, "~1", std::nullopt, "full", true, std::nullopt});
  d.shifts.push_back({4, "D", std::nullopt, "07:00", std::nullopt, 1, false});
  // The person, rotation and shift ids here do not exist, yet the save must still succeed.
  d.assignments.push_back({1, 99, 98, 97, -2, std::nullopt, "2026-01-01", std::nullopt});  // no such person
  d.events.push_back({1, "A", false, "2026-01-01", std::nullopt, "none", std::nullopt, std::nullopt});
  d.events.push_back({2, "B", true, "2026-01-01", std::nullopt, "weekly", std::nullopt, "{}"});
  d.settings.offpcReminderDays = -3;
  ASSERT_TRUE(save_dataset(db(), d, false).ok());
  EXPECT_EQ(query_rows(db(), "SELECT id, rule_detail, typeof(rule_detail), bold FROM event ORDER BY id"),
            "1|<null>|null|0\n2|{}|text|1\n");
  EXPECT_EQ(query_rows(db(), "SELECT active FROM shift"), "0\n");
  // The eleven required settings rows in the order they are written. A negative reminder value
  // keeps its sign.
  EXPECT_EQ(query_rows(db(), "SELECT key, value FROM settings ORDER BY rowid"),
            "title_format|{Month} {YYYY}\nsubtitle|Schedule\nfooter_enabled|1\nfooter_format|Printed on {M/D/YYYY}\n"
            "open_label|Open {shift}\nshow_mini_calendars|0\nshow_people_by|id\npaper|letter\n"
            "offpc_reminder_days|-3\nweek_start|sunday\nwizard_done|0\n");
  EXPECT_EQ(loaded_text(), write_dataset(d));
}

// The saved schedule months (entries, month state and built_month rows) survive a save unless its
// last argument asks to clear them.
TEST_F(DatasetStore, SavedMonthsStayUnlessCleared) {
  const char* months =
      "INSERT INTO schedule_entry (date, shift_id, person_id, status, source, built_at) "
      "VALUES ('2026-01-01', 1, 1, 'filled', 'rotation', 'x');"
      "INSERT INTO month_state VALUES ('2026-01', 'x', 0);"
      "INSERT INTO settings VALUES ('built_month:2026-01', '{}');";
  const char* count =
      "SELECT (SELECT COUNT(*) FROM schedule_entry) || (SELECT COUNT(*) FROM month_state) || "
      "(SELECT COUNT(*) FROM settings WHERE key LIKE 'built_month:%')";
  // Foreign-key checks are off only while the inserts run, because the rows point at a shift and a
  // person that do not exist.
  ASSERT_TRUE(exec(db(), "PRAGMA foreign_keys=OFF").ok());
  ASSERT_TRUE(exec(db(), months).ok());
  ASSERT_TRUE(exec(db(), "PRAGMA foreign_keys=ON").ok());
  ASSERT_TRUE(save_dataset(db(), Dataset{}, false).ok());
  // The count query joins three counts, so "111" means one row of each survived.
  EXPECT_EQ(query_text(db(), count), "111");
  EXPECT_EQ(query_text(db(), "SELECT COUNT(*) FROM rotation"), "0");  // ten empty lists empty ten tables
  ASSERT_TRUE(save_dataset(db(), Dataset{}, true).ok());
  EXPECT_EQ(query_text(db(), count), "000");
  // Clearing removes only the month rows: the eleven settings rows remain.
  EXPECT_EQ(query_text(db(), "SELECT COUNT(*) FROM settings"), "11");
}

TEST_F(DatasetStore, OptionalSettingsRowsFollowTheDataset) {
  // Writing the same key twice leaves one row holding the later value.
  ASSERT_TRUE(upsert_setting(db(), "backup_folder", "/media/a").ok());
  ASSERT_TRUE(upsert_setting(db(), "backup_folder", "/media/b").ok());  // replaces
  ASSERT_TRUE(upsert_setting(db(), "last_offpc_backup_at", "2026-03-01T10:00:00+01:00").ok());
  auto loaded = load_dataset(db());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->settings.backupFolder, "/media/b");
  EXPECT_EQ(loaded->settings.lastOffpcBackupAt, "2026-03-01T10:00:00+01:00");
  ASSERT_TRUE(save_dataset(db(), *loaded, false).ok());
  // The two optional rows join the eleven required ones.
  EXPECT_EQ(query_text(db(), "SELECT COUNT(*) FROM settings"), "13");
  Dataset cleared = *loaded;
  cleared.settings.backupFolder.reset();
  cleared.settings.lastOffpcBackupAt.reset();
  // Saving with both optionals empty deletes their rows.
  ASSERT_TRUE(save_dataset(db(), cleared, false).ok());
  EXPECT_EQ(query_text(db(), "SELECT COUNT(*) FROM settings WHERE key IN ('backup_folder','last_offpc_backup_at')"),
            "0");
}

// A save refused anywhere must leave the stored dataset and the month rows as they were, even with
// clearing asked for. Foreign keys must be back on and no transaction left open.
TEST_F(DatasetStore, RefusedSaveLeavesThePreviousContentWhole) {
  const Dataset before = test::fixture_dataset("medium.json");
  ASSERT_TRUE(save_dataset(db(), before, false).ok());
  ASSERT_TRUE(exec(db(), "INSERT INTO settings VALUES ('built_month:2026-02', '{}')").ok());
  const std::string stored = loaded_text();
  const std::string months = query_rows(db(), "SELECT * FROM settings WHERE key LIKE 'built_month:%'");

  struct Case {
    const char* what;
    void (*change)(Dataset&);
    const char* error;
  };
  const Case cases[] = {
      {"same badge twice", [](Dataset& d) { d.people.push_back(d.people[0]); d.people.back().id = 9999; },
       "UNIQUE constraint failed: person.badge"},
      {"same id twice", [](Dataset& d) { d.shifts.push_back(d.shifts[0]); d.shifts.back().code = "ZZ9"; },
       "UNIQUE constraint failed: shift.id"},
      {"weekday outside 0 to 6", [](Dataset& d) { d.weekdayRules.push_back({9999, 1, 9, "always_off", std::nullopt, "2026-01-01", std::nullopt}); },
       "CHECK constraint failed: weekday BETWEEN 0 AND 6"},
      {"employment outside its list", [](Dataset& d) { d.people[0].employment = "casual"; },
       "CHECK constraint failed: employment IN ('full','part')"},
      {"same exception twice", [](Dataset& d) { d.eventExceptions.push_back(d.eventExceptions[0]); },
       "UNIQUE constraint failed: event_exception.event_id, event_exception.date"},
      {"failure at the last settings insert",
       [](Dataset& d) { d.settings.lastOffpcBackupAt = "2026-01-01T00:00:00+00:00"; d.people.clear(); },
       "refused by test trigger"},
  };
  // The trigger is made after the baseline save, so it can affect only the cases. It fails the
  // insert of last_offpc_backup_at, which is written after all the other data. In that case people
  // are also cleared, so a partly kept save would show as a missing list.
  ASSERT_TRUE(exec(db(),
                   "CREATE TEMP TRIGGER refuse_last BEFORE INSERT ON settings WHEN NEW.key = 'last_offpc_backup_at' "
                   "BEGIN SELECT RAISE(ABORT, 'refused by test trigger'); END")
                  .ok());
  for (const Case& c : cases) {
    Dataset changed = before;
    c.change(changed);
    // Clearing is asked for, so the month rows checked below would also vanish if the failed save
    // had been kept.
    const Status s = save_dataset(db(), changed, true);
    EXPECT_EQ(s.ok() ? "<saved>" : s.error(), c.error) << c.what;
    EXPECT_EQ(loaded_text(), stored) << c.what;
    EXPECT_EQ(query_rows(db(), "SELECT * FROM settings WHERE key LIKE 'built_month:%'"), months) << c.what;
    EXPECT_EQ(query_text(db(), "PRAGMA foreign_keys"), "1") << c.what;
    EXPECT_TRUE(sqlite3_get_autocommit(db())) << c.what;
  }
}

// Loading settings rows follows per-key rules. Integers allow one sign and leading zeros but no
// spaces, fractions or out-of-range values; anything else falls back to 14. footer_enabled and
// wizard_done are false only for "0", so even "" or "false" reads true. show_mini_calendars is
// true only for "1". show_people_by becomes "name" only for that exact text.
TEST_F(DatasetStore, SettingsRowsReadBackByTheirRules) {
  struct Case {
    const char* key;
    const char* stored;
    std::string (*field)(const Settings&);
    const char* loaded;
  };
  auto days = [](const Settings& s) { return std::to_string(s.offpcReminderDays); };
  auto footer = [](const Settings& s) { return std::string(s.footerEnabled ? "true" : "false"); };
  auto mini = [](const Settings& s) { return std::string(s.showMiniCalendars ? "true" : "false"); };
  auto wizard = [](const Settings& s) { return std::string(s.wizardDone ? "true" : "false"); };
  auto people_by = [](const Settings& s) { return s.showPeopleBy; };
  auto paper = [](const Settings& s) { return s.paper; };
  const Case cases[] = {
      {"offpc_reminder_days", "7", days, "7"},
      {"offpc_reminder_days", "+7", days, "7"},
      {"offpc_reminder_days", "007", days, "7"},
      {"offpc_reminder_days", "-3", days, "-3"},
      {"offpc_reminder_days", "", days, "14"},
      {"offpc_reminder_days", "-", days, "14"},
      {"offpc_reminder_days", "+", days, "14"},
      {"offpc_reminder_days", " 7", days, "14"},
      {"offpc_reminder_days", "7 ", days, "14"},
      {"offpc_reminder_days", "7.5", days, "14"},
      {"offpc_reminder_days", "ten", days, "14"},
      {"offpc_reminder_days", "+-7", days, "14"},
      {"offpc_reminder_days", "9223372036854775807", days, "9223372036854775807"},
      {"offpc_reminder_days", "-9223372036854775808", days, "-9223372036854775808"},
      {"offpc_reminder_days", "9223372036854775808", days, "14"},
      {"footer_enabled", "false", footer, "true"},
      {"footer_enabled", "0", footer, "false"},
      {"wizard_done", "", wizard, "true"},
      {"wizard_done", "0", wizard, "false"},
      {"show_mini_calendars", "true", mini, "false"},
      {"show_mini_calendars", "1", mini, "true"},
      {"show_people_by", "Name", people_by, "id"},
      {"show_people_by", "name", people_by, "name"},
      {"show_people_by", "badge", people_by, "id"},
      {"paper", "a4", paper, "a4"},
      {"Paper", "legal", paper, "letter"},  // keys compare exactly
  };
  for (const Case& c : cases) {
    // Only the key under test is stored, so every other setting loads with its default.
    ASSERT_TRUE(exec(db(), "DELETE FROM settings").ok());
    ASSERT_TRUE(upsert_setting(db(), c.key, c.stored).ok());
    // A built_month row sits beside the setting each time, to show it does not break the load or
    // leak into the settings.
    ASSERT_TRUE(upsert_setting(db(), "built_month:2026-01", "not settings").ok());
    auto loaded = load_dataset(db());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(c.field(loaded->settings), c.loaded) << c.key << " = '" << c.stored << "'";
  }
}

// Stored ruleDetail texts that are one valid JSON value load in compact form, including the text
// "null". Invalid JSON, two values or an empty text load as nothing, the same as NULL.
TEST_F(DatasetStore, RuleDetailTextsLoadAsJsonOrNothing) {
  struct Case {
    const char* stored;  // nullptr: NULL
    const char* loaded;  // the ruleDetail as written
  };
  const Case cases[] = {
      {R"({"weekdays":[1,2]})", R"({"weekdays":[1,2]})"},
      {" [1, 2]\n", "[1,2]"},
      {"null", "null"},
      {nullptr, "null"},
      {"{weekdays:[1]}", "null"},
      {"[1] [2]", "null"},
      {"", "null"},
      {"\"text\"", "\"text\""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(exec(db(), "DELETE FROM event").ok());
    auto insert = Statement::prepare(db(), "INSERT INTO event (id, title, bold, start_date, recurrence, rule_detail) "
                                           "VALUES (1, 'E', 1, '2026-01-01', 'weekly', ?1)");
    ASSERT_TRUE(insert.ok());
    // NULL is bound for a nullptr case, so the SQL NULL case differs from the text "null".
    if (c.stored != nullptr) insert->bind(1, std::string_view(c.stored)); else insert->bind_null(1);
    ASSERT_TRUE(insert->run().ok());
    auto loaded = load_dataset(db());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->events.size(), 1u);
    const std::string text = write_dataset(*loaded);
    // The writer puts ruleDetail last in an event, so this text is followed by the event's closing
    // brace.
    const std::string expected = std::string("\"ruleDetail\":") + c.loaded + "}";
    EXPECT_NE(text.find(expected), std::string::npos) << (c.stored ? c.stored : "NULL") << " -> " << text;
  }
}

// Rows are written straight into the tables to check the loader's reading and order. Any non-zero
// active reads true. Shifts come by print order, then id. Time off comes by start date, then id,
// giving 3 1 2. Overrides come by date, then id, giving 8 6 7. Exceptions come by date.
TEST_F(DatasetStore, RowReadingAndOrderRules) {
  ASSERT_TRUE(exec(db(),
                   "PRAGMA foreign_keys=OFF;"
                   "DELETE FROM rotation;"
                   "INSERT INTO person VALUES (2, 'B', NULL, 'full', 2, NULL);"
                   "INSERT INTO person VALUES (1, 'A', 'Ann', 'part', 0, 'n');"
                   "INSERT INTO shift VALUES (5, 'E', NULL, NULL, NULL, 1, 1);"
                   "INSERT INTO shift VALUES (3, 'C', NULL, NULL, NULL, 2, 1);"
                   "INSERT INTO shift VALUES (4, 'D', NULL, NULL, NULL, 1, 1);"
                   "INSERT INTO time_off VALUES (2, 1, 1, '2026-01-02', '2026-01-02', NULL);"
                   "INSERT INTO time_off VALUES (3, 1, 1, '2026-01-01', '2026-01-01', NULL);"
                   "INSERT INTO time_off VALUES (1, 1, 1, '2026-01-02', '2026-01-03', NULL);"
                   "INSERT INTO day_override VALUES (7, '2026-02-01', 3, NULL, 'remove', NULL);"
                   "INSERT INTO day_override VALUES (6, '2026-02-01', 4, 1, 'fill', NULL);"
                   "INSERT INTO day_override VALUES (8, '2026-01-31', 4, 2, 'replace', 'x');"
                   "INSERT INTO event_exception (event_id, date) VALUES (1, '2026-05-01'), (1, '2026-04-01');")
                  .ok());
  auto loaded = load_dataset(db());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  auto ids = [](const auto& list) {
    std::string out;
    for (const auto& r : list) out += std::to_string(r.id) + " ";
    return out;
  };
  EXPECT_EQ(ids(loaded->people), "1 2 ");
  EXPECT_TRUE(loaded->people[1].active);  // 2 reads as active
  EXPECT_FALSE(loaded->people[0].active);
  EXPECT_EQ(ids(loaded->shifts), "4 5 3 ");
  EXPECT_EQ(ids(loaded->timeOff), "3 1 2 ");
  EXPECT_EQ(ids(loaded->overrides), "8 6 7 ");
  ASSERT_EQ(loaded->eventExceptions.size(), 2u);
  EXPECT_EQ(loaded->eventExceptions[0].date, "2026-04-01");
}

// A damaged row ends the load, and the message names the column and the storage kind it found.
TEST_F(DatasetStore, DamagedRowsEndTheLoadInTableOrder) {
  // a text where an integer belongs, in shift and in person: the person table is read first
  ASSERT_TRUE(exec(db(), "INSERT INTO shift VALUES (1, 'A', NULL, NULL, NULL, 'first', 1)").ok());
  auto loaded = load_dataset(db());
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "column print_order holds a text where an integer is expected");
  // After the person row is added its error replaces the shift's, because person is read first.
  ASSERT_TRUE(exec(db(), "INSERT INTO person VALUES (1, 'A', X'07', 'full', 1, NULL)").ok());
  loaded = load_dataset(db());
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "column name holds a blob where a text is expected");
  ASSERT_TRUE(exec(db(), "DELETE FROM person; DELETE FROM shift;"
                         "INSERT INTO person VALUES (1, CAST(X'41FF' AS TEXT), NULL, 'full', 1, NULL)").ok());
  loaded = load_dataset(db());
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "column badge holds text that is not valid UTF-8");
  // A missing table ends the load with SQLite's own message.
  ASSERT_TRUE(exec(db(), "DROP TABLE day_override").ok());
  ASSERT_TRUE(exec(db(), "DELETE FROM person; DELETE FROM shift").ok());
  loaded = load_dataset(db());
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "no such table: day_override");
}

}  // namespace
}  // namespace dv
