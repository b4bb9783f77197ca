// The close backup at exit: the first and later closes, the swap files, the checks that keep a
// bad copy from replacing a good one, and the exits that must change nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <chrono>
#include <regex>

#include "backup/close_backup.hpp"
#include "store/db.hpp"
#include "command_test_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using dv::test::names_in;
using dv::test::ok_value;
using dv::test::read_file;

namespace {

class CloseBackup : public ::testing::Test {
 protected:
  dv::test::TempDir tmp;
  std::shared_ptr<dv::AppStore> store = dv::setup_hook(tmp.path());
  fs::path data = tmp.path() / "Dovanta";
  fs::path folder = data / "backup";
  fs::path backup = folder / "dovanta-backup.sqlite";

  std::string log() { return read_file(data / "logs" / "rostavo.log"); }
  std::string people_in_backup() { return dv::test::query_file(backup, "SELECT count(*) FROM person"); }
};

TEST_F(CloseBackup, TheFirstCloseWritesOnlyTheCloseBackup) {
  dv::test::commands().on_run_event(store, dv::RunEvent::Ready);
  EXPECT_TRUE(names_in(folder).empty()) << "only the exit event acts";
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  EXPECT_EQ(names_in(folder), std::set<std::string>{"dovanta-backup.sqlite"});
  EXPECT_EQ(dv::validate_backup_file(backup).value(), 2);
  EXPECT_EQ(log().find("close backup failed"), std::string::npos);

  const nlohmann::json listed = nlohmann::json::parse(ok_value(store, "list_backups"));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["name"], "dovanta-backup.sqlite");
  EXPECT_EQ(listed[0]["path"], backup.string());
  EXPECT_TRUE(std::regex_match(listed[0]["modifiedAt"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)")));
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["closeBackup"], listed[0]);
}

TEST_F(CloseBackup, ALaterCloseReplacesItAndALeftOverTmpIsNoObstacle) {
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  EXPECT_EQ(people_in_backup(), "0\n");
  ok_value(store, "save_dataset_cmd", dv::test::save_args(dv::test::fixture("small.json")));
  dv::test::write_file(folder / "dovanta-backup.sqlite.tmp", "left by a failed close");
  dv::test::write_file(folder / "dovanta-backup.sqlite.previous", "left by a failed swap");
  const dv::Result<fs::path> written = [&] {
    auto db = store->db.lock();
    return dv::close_backup(db->get(), data);
  }();
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(*written, backup);
  EXPECT_EQ(names_in(folder), std::set<std::string>{"dovanta-backup.sqlite"});
  EXPECT_EQ(people_in_backup(), "3\n");
}

// A program that must end soon (a second termination signal) waits for a file another program
// holds once more at most: the close backup gives up by then, says why, and replaces nothing.
TEST_F(CloseBackup, ALockHeldElsewhereHoldsTheExitOnlyUntilTheLimitOfBusyWaits) {
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  const std::string former = read_file(backup);
  dv::Result<dv::Connection> other = dv::open_connection((data / "rostavo.sqlite").string(), dv::kReadWriteFlags);
  ASSERT_TRUE(other.ok()) << other.error();
  ASSERT_TRUE(dv::exec(other->get(), "BEGIN EXCLUSIVE").ok());
  struct LiftLimit {
    ~LiftLimit() { dv::end_busy_waits_by(std::chrono::steady_clock::time_point::max()); }
  } lift;
  const auto began = std::chrono::steady_clock::now();
  dv::end_busy_waits_by(began + std::chrono::milliseconds(500));
  EXPECT_FALSE(dv::test::commands().on_run_event(store, dv::RunEvent::Exit));
  // Without the limit the check for records and the copy would each wait 5 s.
  EXPECT_LT(std::chrono::steady_clock::now() - began, dv::kBusyWait);
  EXPECT_NE(log().find("close backup failed: database is locked"), std::string::npos) << log();
  EXPECT_EQ(read_file(backup), former);
}

TEST_F(CloseBackup, AnExitThatMustNotCopyChangesNothingAndLogsNothing) {
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  const std::string first = read_file(backup);
  ok_value(store, "save_dataset_cmd", dv::test::save_args(dv::test::fixture("small.json")));
  struct Case {
    const char* name;
    void (*spoil)(dv::AppStore&);
  };
  const Case cases[] = {
      {"needs restore", [](dv::AppStore& s) { *s.needs_restore.lock() = true; }},
      {"flag lock poisoned", [](dv::AppStore& s) { s.needs_restore.poison(); }},
      {"database lock poisoned", [](dv::AppStore& s) { s.db.poison(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dv::test::TempDir here;
    const auto spoilt = dv::setup_hook(here.path());
    const fs::path file = here.path() / "Dovanta" / "backup" / "dovanta-backup.sqlite";
    dv::test::write_file(file, first);
    const std::string log_before = read_file(here.path() / "Dovanta" / "logs" / "rostavo.log");
    c.spoil(*spoilt);
    dv::test::commands().on_run_event(spoilt, dv::RunEvent::Exit);
    EXPECT_EQ(read_file(file), first);
    EXPECT_EQ(names_in(file.parent_path()), std::set<std::string>{"dovanta-backup.sqlite"});
    EXPECT_EQ(read_file(here.path() / "Dovanta" / "logs" / "rostavo.log"), log_before);
  }
  dv::test::commands().on_run_event(nullptr, dv::RunEvent::Exit);  // no state: nothing to do, no crash
}

TEST_F(CloseBackup, ACopyWhoseRowCountDiffersIsDroppedAndLogged) {
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  const std::string good = read_file(backup);
  ok_value(store, "save_dataset_cmd", dv::test::save_args(dv::test::fixture("small.json")));
  {
    // A temporary table named like a real one shadows it for the open connection's count,
    // which then differs from the count of the copy.
    auto db = store->db.lock();
    dv::test::exec_on(db->get(), "CREATE TEMP TABLE person (x); INSERT INTO temp.person VALUES (1)");
  }
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  EXPECT_EQ(read_file(backup), good);
  EXPECT_EQ(names_in(folder), std::set<std::string>{"dovanta-backup.sqlite"});
  const std::string text = log();
  EXPECT_TRUE(text.ends_with(" close backup failed: The backup did not match the open schedule.\n")) << text;
}

// A database whose integrity check passes but whose content the page cannot load (a saved
// month's JSON damaged by one byte, the settings table gone) never replaces the close backup.
TEST(CloseBackupContent, ACopyWhoseContentCannotBeLoadedKeepsTheFormerBackup) {
  const struct {
    const char* damage;
    const char* text;
  } cases[] = {
      {"INSERT INTO settings (key, value) VALUES ('built_month:2026-03', "
       "'[\"month\":\"2026-03\",\"builtAt\":\"t\",\"frozen\":true,\"built\":{}}')",
       "The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, etc."},
      {"DROP TABLE settings", "no such table: settings"},
  };
  for (const auto& c : cases) {
    dv::test::TempDir tmp;
    const auto store = dv::setup_hook(tmp.path());
    const fs::path data = tmp.path() / "Dovanta";
    const fs::path backup = data / "backup" / "dovanta-backup.sqlite";
    ok_value(store, "save_dataset_cmd", dv::test::save_args(dv::test::fixture("small.json")));
    dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
    const std::string good = read_file(backup);
    {
      auto db = store->db.lock();
      dv::test::exec_on(db->get(), c.damage);
    }
    dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
    EXPECT_EQ(read_file(backup), good) << c.damage;
    EXPECT_EQ(names_in(data / "backup"), std::set<std::string>{"dovanta-backup.sqlite"}) << c.damage;
    const std::string log = read_file(data / "logs" / "rostavo.log");
    EXPECT_TRUE(log.ends_with(std::string(" close backup failed: ") + c.text + "\n")) << log;
    EXPECT_EQ(log.find("close backup failed"), log.rfind("close backup failed")) << "one line";
  }
}

TEST_F(CloseBackup, FailuresOfTheCopyAndOfTheSwapKeepTheFormerBackup) {
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  const std::string good = read_file(backup);
  auto db = store->db.lock();
  // The .tmp name taken by a folder: the copy is refused as existing.
  fs::create_directories(folder / "dovanta-backup.sqlite.tmp" / "x");
  dv::Result<fs::path> result = dv::close_backup(db->get(), data);
  EXPECT_EQ(result.error(), "backup already exists: " + (folder / "dovanta-backup.sqlite.tmp").string());
  EXPECT_EQ(read_file(backup), good);
  fs::remove_all(folder / "dovanta-backup.sqlite.tmp");
  // The .previous name taken by a folder that cannot be removed: the move aside fails, and the
  // former backup and the new copy both stay.
  fs::create_directories(folder / "dovanta-backup.sqlite.previous" / "x");
  result = dv::close_backup(db->get(), data);
  EXPECT_EQ(result.error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_file(backup), good);
  EXPECT_TRUE(fs::is_regular_file(folder / "dovanta-backup.sqlite.tmp"));
  fs::remove_all(folder / "dovanta-backup.sqlite.previous");
  // The backup folder is a file: it cannot be made.
  fs::remove_all(folder);
  dv::test::write_file(folder, "a file");
  result = dv::close_backup(db->get(), data);
  EXPECT_EQ(result.error(), "Not a directory (os error 20)");
}

// A schedule file that holds no records (new at this start, or never saved to since) never
// replaces a close backup, and the page is offered that backup before the setup wizard while it
// holds a schedule; the first save of the planner's own ends both.
TEST(CloseBackupOfAnEmptyFile, KeepsTheFormerBackupAndOffersItUntilTheFirstSave) {
  dv::test::TempDir tmp;
  const fs::path data = tmp.path() / "Dovanta";
  const fs::path backup = data / "backup" / "dovanta-backup.sqlite";
  const auto offered = [](const std::shared_ptr<dv::AppStore>& store) {
    return nlohmann::json::parse(ok_value(store, "init_app"))["offerCloseBackup"];
  };

  // No close backup yet: the first close of a new file writes one (it holds no records), and a
  // close backup without records is not offered.
  dv::test::commands().on_run_event(dv::setup_hook(tmp.path()), dv::RunEvent::Exit);
  ASSERT_TRUE(fs::exists(backup));
  EXPECT_EQ(offered(dv::setup_hook(tmp.path())), false);

  {
    const auto store = dv::setup_hook(tmp.path());
    ok_value(store, "save_dataset_cmd", dv::test::save_args(dv::test::fixture("small.json")));
    EXPECT_EQ(offered(store), false);
    dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  }
  const std::string schedule = read_file(backup);
  ASSERT_EQ(dv::test::query_file(backup, "SELECT count(*) FROM person"), "3\n");

  // The file is gone: this start makes a new one; the next start finds it as that one left it.
  fs::remove(data / "rostavo.sqlite");
  for (const char* start : {"the start that made the file", "a later start on the unsaved file"}) {
    SCOPED_TRACE(start);
    const auto store = dv::setup_hook(tmp.path());
    const nlohmann::json init = nlohmann::json::parse(ok_value(store, "init_app"));
    EXPECT_EQ(init["corrupt"], false);
    EXPECT_EQ(init["closeBackup"]["path"], backup.string());
    EXPECT_EQ(init["offerCloseBackup"], true);
    ok_value(store, "load_state");
    dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
    EXPECT_EQ(read_file(backup), schedule);
    const std::string log = read_file(data / "logs" / "rostavo.log");
    EXPECT_TRUE(log.ends_with(" close backup kept: the schedule file holds no records\n")) << log;
  }

  // The planner's first save (the setup wizard's whole dataset) ends the offer; that close replaces it.
  const auto store = dv::setup_hook(tmp.path());
  ok_value(store, "save_dataset_cmd", dv::test::save_args(dv::test::fixture("medium.json"), /*clear_months=*/true));
  EXPECT_EQ(offered(store), false);
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  EXPECT_EQ(dv::test::query_file(backup, "SELECT count(*) FROM person"), "40\n");
}

// Restoring the offered backup ends the offer as well.
TEST(CloseBackupOfAnEmptyFile, RestoringTheOfferedBackupEndsTheOffer) {
  dv::test::TempDir tmp;
  const fs::path data = tmp.path() / "Dovanta";
  {
    const auto store = dv::setup_hook(tmp.path());
    ok_value(store, "save_dataset_cmd", dv::test::save_args(dv::test::fixture("small.json")));
    dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  }
  fs::remove(data / "rostavo.sqlite");
  const auto store = dv::setup_hook(tmp.path());
  const nlohmann::json init = nlohmann::json::parse(ok_value(store, "init_app"));
  ASSERT_EQ(init["offerCloseBackup"], true);
  EXPECT_EQ(ok_value(store, "restore_backup", "{\"path\":" + init["closeBackup"]["path"].dump() + "}"), "null");
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["offerCloseBackup"], false);
  EXPECT_EQ(dv::test::query_file(data / "rostavo.sqlite", "SELECT count(*) FROM person"), "3\n");
}

}  // namespace
