// The modes of what the program makes in the data folder under a umask of 022: folders 0700 and
// files 0600 whoever made the umask, files of an earlier version made 0600 at start, and the modes
// of the planner's own folders and files left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/legacy_move.hpp"
#include "app/open_database.hpp"
#include "base/instance_lock.hpp"
#include "base/log.hpp"
#include "command_test_support.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;
using test::ok_value;

// The process's umask while the object lives.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

// The permission bits of what stands at `path` (links not followed), -1 when nothing does.
int mode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Every way the data folder comes to be made is private.
TEST(PrivateModes, TheDataFolderIsMadePrivateHoweverItIsMade) {
  const ScopedUmask mask(022);
  const std::pair<const char*, void (*)(const fs::path& documents)> cases[] = {
      {"by the program's lock", [](const fs::path& documents) { InstanceLock lock(documents / "Dovanta"); }},
      {"by the first open", [](const fs::path& documents) { (void)setup_hook(documents); }},
      {"by the legacy move",
       [](const fs::path& documents) {
         test::make_database_file(documents / kLegacyFolderName / "rostavo.sqlite", test::fixture("small.json"));
         (void)setup_hook(documents);
       }},
  };
  for (const auto& [how, make] : cases) {
    test::TempDir tmp;
    make(tmp.path() / "Documents");
    EXPECT_EQ(mode_of(tmp.path() / "Documents" / "Dovanta"), 0700) << how;
  }
}

TEST(PrivateModes, FilesAndFoldersTheProgramMakesAreItsAlone) {
  const ScopedUmask mask(022);
  test::TempDir tmp;
  const fs::path data = tmp.path() / "Dovanta";
  const std::shared_ptr<AppStore> store = setup_hook(tmp.path());
  ok_value(store, "save_dataset_cmd", test::save_args(test::fixture("small.json")));
  {
    // SQLite's journal, while a write is under way.
    auto db = store->db.lock();
    test::exec_on(db->get(), "BEGIN; INSERT INTO settings (key, value) VALUES ('x', 'y');");
    EXPECT_EQ(mode_of(data / "rostavo.sqlite-journal"), 0600) << "the journal";
    test::exec_on(db->get(), "ROLLBACK");
  }
  {
    auto db = store->db.lock();
    ASSERT_TRUE(vacuum_into(db->get(), data / "made" / "copy.sqlite").ok());
  }
  test::commands().on_run_event(store, RunEvent::Exit);

  const std::pair<fs::path, int> expected[] = {
      {data, 0700},
      {data / "backup", 0700},
      {data / "logs", 0700},
      {data / "rostavo.sqlite", 0600},
      {data / "logs" / "rostavo.log", 0600},
      {data / "backup" / "dovanta-backup.sqlite", 0600},
      {data / "made", 0700},
      {data / "made" / "copy.sqlite", 0600},
  };
  for (const auto& [path, mode] : expected) EXPECT_EQ(mode_of(path), mode) << path;
}

TEST(PrivateModes, AStartMakesFilesOfAnEarlierVersionPrivateAndLeavesTheRest) {
  const ScopedUmask mask(022);
  test::TempDir tmp;
  const fs::path data = tmp.path() / "Dovanta";
  test::make_database_file(data / "rostavo.sqlite", test::fixture("small.json"));
  fs::remove_all(data / "rostavo.sqlite.documents");
  const fs::path outside = tmp.path() / "outside.sqlite";
  for (const fs::path& file : {data / "rostavo-damaged-2026-01-02_030405.sqlite", data / ".restore-rollback.sqlite",
                               data / "backup" / "dovanta-backup.sqlite", data / "backup" / "dovanta-backup.sqlite.tmp",
                               data / "logs" / "rostavo.log", data / "notes.txt", data / "rostavo-other-user.sqlite",
                               outside}) {
    test::write_file(file, "x");
  }
  fs::create_symlink(outside, data / "rostavo-link.sqlite");
  for (const fs::path& entry : fs::recursive_directory_iterator(tmp.path())) {
    if (!fs::is_symlink(entry)) ::chmod(entry.c_str(), fs::is_directory(entry) ? 0755 : 0644);
  }
  const bool other_user = test::can_be_another_user();
  if (other_user) ASSERT_EQ(::chown((data / "rostavo-other-user.sqlite").c_str(), test::kOtherUser, test::kOtherUser), 0);

  const std::shared_ptr<AppStore> store = setup_hook(tmp.path());
  EXPECT_FALSE(store->read_needs_restore());

  const std::pair<fs::path, int> expected[] = {
      {data / "rostavo.sqlite", 0600},
      {data / "rostavo-damaged-2026-01-02_030405.sqlite", 0600},
      {data / ".restore-rollback.sqlite", 0600},
      {data / "backup" / "dovanta-backup.sqlite", 0600},
      {data / "backup" / "dovanta-backup.sqlite.tmp", 0600},
      {data / "logs" / "rostavo.log", 0600},
      {data / "notes.txt", 0644},   // not the program's
      {outside, 0644},              // reached through a link in the data folder
      {data, 0755},                 // folders keep the modes they have
      {data / "backup", 0755},
      {data / "logs", 0755},
  };
  for (const auto& [path, mode] : expected) EXPECT_EQ(mode_of(path), mode) << path;
  if (other_user) EXPECT_EQ(mode_of(data / "rostavo-other-user.sqlite"), 0644) << "another user's file";
}

}  // namespace
}  // namespace dv
