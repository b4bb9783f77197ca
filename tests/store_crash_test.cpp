// Durability of the dataset save: a saver killed at random moments, and a save into a full
// file system. Both check the file the way the program opens it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "app/open_database.hpp"
#include "repo/dataset_load.hpp"
#include "repo/dataset_save.hpp"
#include "store_test_support.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;

std::string loaded_text(sqlite3* db) {
  auto loaded = load_dataset(db);
  return loaded.ok() ? write_dataset(*loaded) : "<load failed: " + loaded.error() + ">";
}

// A copy of the dataset that differs in every list it can: what a second save writes.
Dataset changed_copy(Dataset d) {
  for (auto& p : d.people) p.name = p.name.value_or("") + " (changed)";
  d.overrides.resize(d.overrides.size() / 2);
  d.timeOff.erase(d.timeOff.begin(), d.timeOff.begin() + static_cast<std::ptrdiff_t>(d.timeOff.size() / 3));
  d.settings.subtitle = "Changed schedule";
  d.settings.wizardDone = !d.settings.wizardDone;
  return d;
}

// Saves `a` and `b` alternately until killed. Runs in the forked child only.
[[noreturn]] void save_forever(const fs::path& file, const Dataset& a, const Dataset& b) {
  auto db = open_connection(file.string(), kReadWriteFlags);
  if (!db || !exec(db->get(), "PRAGMA foreign_keys=ON; PRAGMA journal_mode=DELETE;")) _exit(2);
  for (bool first = true;; first = !first) {
    if (!save_dataset(db->get(), first ? a : b, false)) _exit(3);
  }
}

TEST(StoreCrash, SaverKilledAtRandomMomentsLeavesOneWholeDataset) {
  test::TempDir dir;
  const Dataset a = test::fixture_dataset("large.json");
  const Dataset b = changed_copy(a);
  { test::open_migrated(dir.path() / "rostavo.sqlite"); }
  std::string text_a;
  std::string text_b;
  {  // both datasets as the loader gives them back
    Connection db = test::open_migrated(dir.path() / "rostavo.sqlite");
    ASSERT_TRUE(save_dataset(db.get(), b, false).ok());
    text_b = loaded_text(db.get());
    ASSERT_TRUE(save_dataset(db.get(), a, false).ok());
    text_a = loaded_text(db.get());
  }
  ASSERT_NE(text_a, text_b);

  std::mt19937 random(20260301);
  std::uniform_int_distribution<int> delay_us(0, 60000);
  int saw_a = 0;
  int saw_b = 0;
  constexpr int kKills = 200;
  for (int kill_number = 0; kill_number < kKills; ++kill_number) {
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) save_forever(dir.path() / "rostavo.sqlite", a, b);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself with status " << WEXITSTATUS(status);

    auto store = open_database(dir.path());
    ASSERT_FALSE(store->read_needs_restore())
        << "kill " << kill_number << ": " << store->read_open_error().value_or("<no message>");
    const std::string text = loaded_text(store->db.lock()->get());
    if (text == text_a) {
      ++saw_a;
    } else if (text == text_b) {
      ++saw_b;
    } else {
      FAIL() << "kill " << kill_number << " left a dataset that is neither whole dataset: " << text.substr(0, 200);
    }
  }
  EXPECT_EQ(saw_a + saw_b, kKills);
  std::printf("after %d kills: %d times the first dataset, %d times the second\n", kKills, saw_a, saw_b);
}

// A 1 MiB tmpfs mounted for the test; needs root and a kernel that lets us mount.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& where) : where_(where) {
    fs::create_directories(where_);
    if (mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=1m") == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  fs::path where_;
  bool mounted_ = false;
  std::string error_;
};

TEST(StoreCrash, SaveIntoAFullFileSystemIsRefusedAndKeepsTheOldContent) {
  test::TempDir dir;
  SmallFileSystem small(dir.path() / "small");
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a 1 MiB tmpfs here (" << small.error() << "); not run";

  const fs::path file = dir.path() / "small" / "rostavo.sqlite";
  Connection db = test::open_migrated(file);
  ASSERT_TRUE(save_dataset(db.get(), test::fixture_dataset("medium.json"), false).ok());
  const std::string before = loaded_text(db.get());
  {  // fill what is left but 16 KiB: too little for the large dataset's pages and journal
    std::ofstream filler(dir.path() / "small" / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  fs::resize_file(dir.path() / "small" / "filler", fs::file_size(dir.path() / "small" / "filler") - 16384);

  const Status s = save_dataset(db.get(), test::fixture_dataset("large.json"), false);
  ASSERT_FALSE(s.ok()) << "the large dataset fitted into 1 MiB";
  EXPECT_EQ(s.error(), "database or disk is full");
  EXPECT_EQ(loaded_text(db.get()), before);
  EXPECT_EQ(test::query_text(db.get(), "PRAGMA foreign_keys"), "1");
  EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
  db.reset();

  auto store = open_database(dir.path() / "small");
  EXPECT_FALSE(store->read_needs_restore()) << store->read_open_error().value_or("");
  EXPECT_EQ(loaded_text(store->db.lock()->get()), before);
}

}  // namespace
}  // namespace dv
