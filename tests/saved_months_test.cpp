// Saved months in the database: the month's bounds, the three stored forms, one transaction,
// and reading them back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_test_support.hpp"
#include "repo/saved_months.hpp"
#include "test_support.hpp"

namespace {

using dv::test::query;

// Each test gets a fresh temporary folder, a store set up on it, and the small.json dataset saved
// through save_dataset_cmd. That dataset provides the shift 1 and person 1 that the entries refer
// to.
class SavedMonths : public ::testing::Test {
 protected:
  // The members must stay in this order, because each one is built from the one above it: the
  // store uses tmp's path, and db uses the store.
  dv::test::TempDir tmp;
  std::shared_ptr<dv::AppStore> store = dv::setup_hook(tmp.path());
  // The dataset is saved before the lock is taken. The guard then stays held for the whole test,
  // so every helper below works on that one locked connection.
  dv::PoisonableMutex<dv::Connection>::Guard db = [this] {
    dv::test::ok_value(store, "save_dataset_cmd", dv::test::save_args(dv::test::fixture("small.json")));
    return store->db.lock();
  }();

  // The raw handle is only valid while db, and so the lock, is alive.
  sqlite3* conn() { return db->get(); }

  // Parse and read failures are only non-fatal EXPECTs. In that case the default SavedMonth is
  // returned and the test goes on.
  static dv::SavedMonth month(const std::string& text) {
    dv::Result<dv::JsonDocument> doc = dv::JsonDocument::parse(text);
    EXPECT_TRUE(doc.ok()) << doc.error();
    dv::SavedMonth saved;
    const dv::Status read = dv::read_value(doc->root(), saved);
    EXPECT_TRUE(read.ok()) << read.error();
    return saved;
  }
  // Builds a record with fields in the order month, builtAt, frozen=true, built. Inside built, "z"
  // comes before "entries" and {"b","a"} is out of order, so the stored copy shows whether keys
  // inside built are sorted. For example, ("2024-06","first","[]") gives
  // {"month":"2024-06","builtAt":"first","frozen":true,"built":{"z":[1,{"b":2,"a":1}],"entries":[]}}.
  static std::string with_entries(const std::string& month_text, const std::string& built_at, const std::string& entries) {
    return R"({"month":")" + month_text + R"(","builtAt":")" + built_at + R"(","frozen":true,"built":{"z":[1,{"b":2,"a":1}],"entries":)" +
           entries + "}}";
  }
  // The person is inserted as raw JSON text. "null" therefore becomes a JSON null, and "999" names
  // a person the dataset does not have.
  static std::string entry(const std::string& date, const std::string& person = "1") {
    return R"({"date":")" + date + R"(","shiftId":1,"personId":)" + person + R"(,"status":"filled","source":"rotation"})";
  }
};

// The rows on 2024-11-30 and 2025-01-01 lie outside December and must survive. The 2024-12-15 row
// lies inside it and must be replaced.
TEST_F(SavedMonths, ADecemberReplacesOnlyItsOwnEntryRowsAndKeepsThreeForms) {
  dv::test::exec_on(conn(),
                    "INSERT INTO schedule_entry (date, shift_id, person_id, status, source, built_at) VALUES "
                    "('2024-11-30',1,1,'filled','rotation','old'),('2024-12-15',1,1,'filled','rotation','old'),"
                    "('2025-01-01',1,1,'filled','rotation','old')");
  const std::string text =
      with_entries("2024-12", "2024-05-03T14:07:09.120Z", "[" + entry("2024-12-01") + "," + entry("2024-12-31", "null") + "]");
  ASSERT_TRUE(dv::save_month(conn(), month(text)).ok());
  // The old 12-15 row is gone. Both new rows take builtAt as built_at, and the null person is
  // stored as SQL NULL.
  EXPECT_EQ(query(conn(), "SELECT date, person_id, built_at FROM schedule_entry ORDER BY date"),
            "2024-11-30|1|old\n2024-12-01|1|2024-05-03T14:07:09.120Z\n2024-12-31|NULL|2024-05-03T14:07:09.120Z\n"
            "2025-01-01|1|old\n");
  EXPECT_EQ(query(conn(), "SELECT month, built_at, frozen FROM month_state"), "2024-12|2024-05-03T14:07:09.120Z|1\n");
  // compact, keys of the record in field order, keys inside built ascending
  EXPECT_EQ(query(conn(), "SELECT key, value FROM settings WHERE key LIKE 'built_month:%'"),
            "built_month:2024-12|" + std::string(R"({"month":"2024-12","builtAt":"2024-05-03T14:07:09.120Z","frozen":true,)") +
                R"("built":{"entries":[{"date":"2024-12-01","personId":1,"shiftId":1,"source":"rotation","status":"filled"},)" +
                R"({"date":"2024-12-31","personId":null,"shiftId":1,"source":"rotation","status":"filled"}],"z":[1,{"a":1,"b":2}]}})" +
                "\n");
}

// The second save for the same month replaces all three forms rather than adding to them.
// load_months then sees one month.
TEST_F(SavedMonths, SavingAMonthTwiceKeepsOnlyTheSecondBuild) {
  ASSERT_TRUE(dv::save_month(conn(), month(with_entries("2024-06", "first", "[" + entry("2024-06-01") + "," + entry("2024-06-02") + "]"))).ok());
  ASSERT_TRUE(dv::save_month(conn(), month(with_entries("2024-06", "second", "[" + entry("2024-06-03") + "]"))).ok());
  EXPECT_EQ(query(conn(), "SELECT date, built_at FROM schedule_entry"), "2024-06-03|second\n");
  EXPECT_EQ(query(conn(), "SELECT month, built_at FROM month_state"), "2024-06|second\n");
  EXPECT_EQ(query(conn(), "SELECT count(*) FROM settings WHERE key = 'built_month:2024-06' AND value LIKE '%second%'"), "1\n");
  const dv::Result<dv::SavedMonths> months = dv::load_months(conn());
  ASSERT_TRUE(months.ok());
  ASSERT_EQ(months->size(), 1u);
  EXPECT_EQ(months->at("2024-06").builtAt, "second");
}

// For each accepted month text, a row dated inside it must be deleted by a save with no entries,
// and a row just after it must stay.
TEST_F(SavedMonths, MonthTextsAndTheirBounds) {
  struct Case {
    const char* month;
    const char* inside;   // an entry date that must be replaced ("" for a refused month)
    const char* outside;  // one that must stay
  };
  const Case cases[] = {
      {"2024-12", "2024-12-31", "2025-01-01"},
      {"2024-02", "2024-02-29", "2024-03-01"},
      {"+2024-+3", "", ""},  // a leading "+" is allowed on both numbers
      {"0999-09", "0999-09-30", "0999-10-01"},
      {"2024-05-extra", "2024-05-extra-01", "2024-06-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    // Clearing the table on each pass means the query below sees only this case's two seeded rows.
    dv::test::exec_on(conn(), "DELETE FROM schedule_entry");
    if (*c.inside == '\0') {
      EXPECT_TRUE(dv::save_month(conn(), month(with_entries(c.month, "new", "[]"))).ok());
      continue;
    }
    const std::string seed = std::string("INSERT INTO schedule_entry (date, shift_id, person_id, status, source, built_at) VALUES ('") +
                             c.inside + "',1,1,'open','rotation','old'),('" + c.outside + "',1,1,'open','rotation','old')";
    dv::test::exec_on(conn(), seed.c_str());
    ASSERT_TRUE(dv::save_month(conn(), month(with_entries(c.month, "new", "[]"))).ok());
    EXPECT_EQ(query(conn(), "SELECT date FROM schedule_entry"), std::string(c.outside) + "\n");
  }
  // Each of these texts fails with exactly "bad month", even though its entry is well formed.
  for (const char* bad : {"2024", "x-12", "2024-x", "2024-", "-12", "2024-1.5", "99999999999-01", "2024- 1"}) {
    EXPECT_EQ(dv::save_month(conn(), month(with_entries(bad, "new", "[" + entry("2024-01-01") + "]"))).error(), "bad month")
        << bad;
  }
  // Five rows, one for each accepted case above; none of the eight refused texts adds a
  // month_state row.
  EXPECT_EQ(query(conn(), "SELECT count(*) FROM month_state"), "5\n");
}

// One saved month is the baseline. Every failing save must leave the full database dump unchanged,
// whether it fails while reading the record or on a constraint inside SQLite.
TEST_F(SavedMonths, AFailedSaveChangesNothingOfTheMonth) {
  ASSERT_TRUE(dv::save_month(conn(), month(with_entries("2024-07", "kept", "[" + entry("2024-07-01") + "]"))).ok());
  const std::string before = dv::test::dump_database(conn());
  struct Case {
    std::string built_entries;
    std::string text;
  };
  const Case cases[] = {
      {"[" + entry("2024-07-02", "999") + "]", "FOREIGN KEY constraint failed"},
      {"\"x\"", "invalid type: string \"x\", expected a sequence"},
      {"[{\"date\":\"2024-07-03\",\"shiftId\":1.0,\"status\":\"open\",\"source\":\"rotation\"}]",
       "invalid type: floating point `1.0`, expected i64"},
      {"[{\"date\":\"2024-07-03\",\"shiftId\":1,\"status\":\"open\"}]", "missing field `source`"},
      {"[" + entry("2024-07-02") + ",{\"date\":\"2024-07-03\",\"shiftId\":1,\"status\":\"maybe\",\"source\":\"rotation\"}]",
       "CHECK constraint failed: status IN ('filled','open','conflict')"},
  };
  for (const Case& c : cases) {
    // The reader's or SQLite's message comes back unchanged as the error text.
    EXPECT_EQ(dv::save_month(conn(), month(with_entries("2024-07", "new", c.built_entries))).error(), c.text);
    EXPECT_EQ(dv::test::dump_database(conn()), before);
  }
}

TEST_F(SavedMonths, BuiltWithoutEntriesAndEntriesInArrayForm) {
  // A built of null still gives a month_state row; it just has no entries.
  ASSERT_TRUE(dv::save_month(conn(), month(R"({"month":"2024-08","builtAt":"t","frozen":false,"built":null})")).ok());
  // In array form, the record's fields are positional: month, builtAt, frozen, built. Each entry
  // is positional too: date, shiftId, personId, status, source.
  ASSERT_TRUE(dv::save_month(conn(), month(R"(["2024-09","t",true,{"entries":[["2024-09-01",1,null,"open","rotation"]]}])")).ok());
  EXPECT_EQ(query(conn(), "SELECT month, frozen FROM month_state ORDER BY month"), "2024-08|0\n2024-09|1\n");
  EXPECT_EQ(query(conn(), "SELECT date, person_id FROM schedule_entry"), "2024-09-01|NULL\n");
}

TEST_F(SavedMonths, LoadingTakesEachCopyUnderItsOwnMonth) {
  // two rows naming the same month give one saved month; the key text is not used
  dv::test::exec_on(conn(),
                    "INSERT INTO settings (key, value) VALUES "
                    "('built_month:2024-01', '{\"month\":\"2024-03\",\"builtAt\":\"a\",\"frozen\":true,\"built\":{}}'),"
                    "('built_month:2024-02', '{\"month\":\"2024-03\",\"builtAt\":\"b\",\"frozen\":true,\"built\":{}}'),"
                    "('built_month:x', '{\"month\":\"2023-12\",\"builtAt\":\"c\",\"frozen\":true,\"built\":[]}')");
  const dv::Result<dv::SavedMonths> months = dv::load_months(conn());
  ASSERT_TRUE(months.ok()) << months.error();
  ASSERT_EQ(months->size(), 2u);
  // The result is ordered by month, so 2023-12 comes first, even though its row's key is
  // "built_month:x".
  EXPECT_EQ(months->begin()->first, "2023-12");
  // Of the two rows naming 2024-03, the one inserted second, with builtAt "b", is the one
  // returned.
  EXPECT_EQ(months->at("2024-03").builtAt, "b");
  dv::test::exec_on(conn(), "INSERT INTO settings (key, value) VALUES ('built_month:2024-04', 'not json')");
  // One value that is not JSON makes the whole load fail, not just its own month.
  EXPECT_FALSE(dv::load_months(conn()).ok());
}

}  // namespace
