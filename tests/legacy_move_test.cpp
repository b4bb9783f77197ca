// The one-time move of the legacy data folder: when it copies, what it verifies, the marker,
// and the fallback start when any of it fails.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/legacy_move.hpp"
#include "base/instance_lock.hpp"
#include "base/show_requests.hpp"
#include "command_test_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using dv::test::ok_value;
using dv::test::read_file;
using dv::test::write_file;

namespace {

class LegacyMove : public ::testing::Test {
 protected:
  dv::test::TempDir tmp;
  fs::path documents = tmp.path();
  fs::path data = documents / "Dovanta";
  fs::path legacy = documents / "Quenwick Rostavo";

  // A legacy folder holding a real schedule database with the small team, and other files.
  void make_legacy_tree() {
    dv::test::make_database_file(tmp.path() / "seed.sqlite", dv::test::fixture("small.json"));
    fs::create_directories(legacy / "backups" / "old");
    fs::copy_file(tmp.path() / "seed.sqlite", legacy / "rostavo.sqlite");
    write_file(legacy / "notes.txt", "keep me");
    write_file(legacy / "backups" / "old" / "rostavo-2020.sqlite", "old bytes");
  }
  std::string people_of(const std::shared_ptr<dv::AppStore>& store) {
    return nlohmann::json::parse(ok_value(store, "load_state"))["data"]["people"].dump();
  }
};

TEST_F(LegacyMove, NothingIsCopiedWhenTheDataFolderExistsOrTheLegacyDatabaseIsMissing) {
  struct Case {
    const char* name;
    bool data_folder_exists;
    bool legacy_database;
  };
  for (const Case c : {Case{"empty data folder", true, true}, Case{"data folder is a file", true, true},
                       Case{"no legacy database", false, false}}) {
    SCOPED_TRACE(c.name);
    dv::test::TempDir here;
    const fs::path n = here.path() / "Dovanta", l = here.path() / "Quenwick Rostavo";
    write_file(l / "notes.txt", "legacy");
    if (c.legacy_database) dv::test::make_database_file(l / "rostavo.sqlite", dv::test::fixture("small.json"));
    if (std::string(c.name) == "empty data folder") fs::create_directories(n);
    if (std::string(c.name) == "data folder is a file") write_file(n, "");
    const dv::Result<fs::path> moved = dv::move_legacy_folder(here.path());
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(*moved, n);
    EXPECT_FALSE(fs::exists(l / "MOVED-TO-Dovanta.txt"));
    EXPECT_EQ(fs::exists(n), c.data_folder_exists);
    if (fs::is_directory(n)) {
      EXPECT_TRUE(dv::test::names_in(n).empty());
    }
  }
}

TEST_F(LegacyMove, ATreeIsCopiedVerifiedAndMarkedAndTheNextStartOpensTheCopy) {
  make_legacy_tree();
  const auto store = dv::setup_hook(documents);
  EXPECT_EQ(read_file(data / "notes.txt"), "keep me");
  EXPECT_EQ(read_file(data / "backups" / "old" / "rostavo-2020.sqlite"), "old bytes");
  EXPECT_EQ(read_file(legacy / "MOVED-TO-Dovanta.txt"),
            "Your Dovanta files are now in Documents/Dovanta/.\nThis folder was not deleted.\n");
  EXPECT_TRUE(fs::exists(legacy / "rostavo.sqlite")) << "the legacy folder is never deleted";
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["corrupt"], false);
  const std::string people = people_of(store);
  EXPECT_NE(people, "[]");

  // A second start copies nothing: a change in the legacy database does not reach the copy.
  {
    dv::Connection db = dv::test::open_file(legacy / "rostavo.sqlite");
    dv::test::exec_on(db.get(), "DELETE FROM person");
  }
  const std::string marker_before = read_file(legacy / "MOVED-TO-Dovanta.txt");
  const auto again = dv::setup_hook(documents);
  EXPECT_EQ(people_of(again), people);
  EXPECT_EQ(read_file(legacy / "MOVED-TO-Dovanta.txt"), marker_before);
}

TEST_F(LegacyMove, CopyReplacesExistingFilesOfTheSameName) {
  write_file(tmp.path() / "from" / "a" / "b.txt", "new");
  write_file(tmp.path() / "to" / "a" / "b.txt", "old and longer");
  write_file(tmp.path() / "to" / "other.txt", "stays");
  ASSERT_TRUE(dv::copy_dir_recursive(tmp.path() / "from", tmp.path() / "to").ok());
  EXPECT_EQ(read_file(tmp.path() / "to" / "a" / "b.txt"), "new");
  EXPECT_EQ(read_file(tmp.path() / "to" / "other.txt"), "stays");
  // A link to a file is copied as the file it points to.
  fs::create_symlink(tmp.path() / "from" / "a" / "b.txt", tmp.path() / "from" / "link.txt");
  ASSERT_TRUE(dv::copy_dir_recursive(tmp.path() / "from", tmp.path() / "to2").ok());
  EXPECT_FALSE(fs::is_symlink(tmp.path() / "to2" / "link.txt"));
  EXPECT_EQ(read_file(tmp.path() / "to2" / "link.txt"), "new");
  // A source that cannot be listed fails with the system's text.
  const dv::Status missing = dv::copy_dir_recursive(tmp.path() / "nowhere", tmp.path() / "to3");
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST_F(LegacyMove, ALegacyFileThatIsNotADatabaseLeavesOnlyTheLog) {
  write_file(legacy / "rostavo.sqlite", "this is text, not SQLite");
  write_file(legacy / "notes.txt", "legacy");
  const auto store = dv::setup_hook(documents);
  EXPECT_EQ(dv::test::names_in(data), std::set<std::string>{"logs"});
  EXPECT_EQ(dv::test::names_in(data / "logs"), std::set<std::string>{"rostavo.log"});
  const std::string log = read_file(data / "logs" / "rostavo.log");
  EXPECT_NE(log.find(" " + std::string(dv::kCopyNotVerified) + "\n"), std::string::npos) << log;
  const nlohmann::json init = nlohmann::json::parse(ok_value(store, "init_app"));
  EXPECT_EQ(init["corrupt"], true);
  EXPECT_EQ(init["error"], std::string(dv::kCopyNotVerified));
  EXPECT_FALSE(fs::exists(legacy / "MOVED-TO-Dovanta.txt"));
  EXPECT_EQ(read_file(legacy / "rostavo.sqlite"), "this is text, not SQLite");

  // The data folder now exists, so the next start makes a new, empty database there.
  const auto next = dv::setup_hook(documents);
  EXPECT_EQ(people_of(next), "[]");
}

TEST_F(LegacyMove, AMarkerThatCannotBeWrittenStartsInMemoryAndTheNextStartUsesTheCopy) {
  make_legacy_tree();
  fs::create_directories(legacy / "MOVED-TO-Dovanta.txt");  // a folder where the marker file goes
  const auto store = dv::setup_hook(documents);
  const nlohmann::json init = nlohmann::json::parse(ok_value(store, "init_app"));
  EXPECT_EQ(init["corrupt"], true);
  EXPECT_EQ(init["error"], "Is a directory (os error 21)");
  EXPECT_TRUE(fs::exists(data / "rostavo.sqlite")) << "the verified copy stays";
  EXPECT_NE(read_file(data / "logs" / "rostavo.log").find("Is a directory (os error 21)"), std::string::npos);

  const auto next = dv::setup_hook(documents);
  EXPECT_EQ(nlohmann::json::parse(ok_value(next, "init_app"))["corrupt"], false);
  EXPECT_NE(people_of(next), "[]");
  EXPECT_TRUE(fs::is_directory(legacy / "MOVED-TO-Dovanta.txt"));
}

// The program's lock makes the data folder before the start-up hook runs; the move still happens
// when that is all the folder holds, and a failed move leaves the lock where it was.
TEST_F(LegacyMove, TheLockInTheDataFolderDoesNotKeepTheMoveFromRunning) {
  make_legacy_tree();
  {
    const dv::InstanceLock lock(data);
    ASSERT_EQ(lock.state(), dv::InstanceLock::State::Held);
    // As in the program: whether the folder is new is known before its socket is there.
    const bool is_new = lock.data_folder_is_new();
    auto server = dv::ShowRequestServer::start(lock);
    ASSERT_TRUE(server.ok()) << server.error();
    const auto store = dv::setup_hook(documents, is_new);
    EXPECT_EQ(read_file(data / "notes.txt"), "keep me");
    EXPECT_TRUE(fs::exists(legacy / "MOVED-TO-Dovanta.txt"));
    EXPECT_NE(people_of(store), "[]");
  }
  // A data folder that was there before, empty, is left alone as the rule says, lock or not.
  dv::test::TempDir other;
  fs::create_directories(other.path() / "Dovanta");
  fs::copy(legacy, other.path() / "Quenwick Rostavo", fs::copy_options::recursive);
  {
    const dv::InstanceLock lock(other.path() / "Dovanta");
    const auto store = dv::setup_hook(other.path(), lock.data_folder_is_new());
    EXPECT_FALSE(fs::exists(other.path() / "Dovanta" / "notes.txt"));
    EXPECT_EQ(people_of(store), "[]");
  }
}

TEST_F(LegacyMove, AFailedMoveUnderTheLockKeepsTheLock) {
  write_file(legacy / "rostavo.sqlite", "this is text, not SQLite");
  const dv::InstanceLock lock(data);
  const bool is_new = lock.data_folder_is_new();
  auto server = dv::ShowRequestServer::start(lock);
  ASSERT_TRUE(server.ok()) << server.error();
  const auto store = dv::setup_hook(documents, is_new);
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["error"], std::string(dv::kCopyNotVerified));
  EXPECT_EQ(dv::test::names_in(data),
            (std::set<std::string>{std::string(dv::kLockFileName), std::string(dv::kShowSocketName), "logs"}));
  const dv::InstanceLock later(data);
  EXPECT_EQ(later.state(), dv::InstanceLock::State::HeldElsewhere) << "a later start still finds the lock";
  EXPECT_EQ(dv::ask_to_show(dv::show_socket_path(later)), dv::ShowAnswer::Shown) << "and still reaches the program";
}

}  // namespace
