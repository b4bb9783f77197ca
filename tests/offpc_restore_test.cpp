// The off-PC copy and the restore through the real dispatcher: names and settings rows of the
// copy, every refusal of the restore, the rollback, the restore over a file SQLite cannot read,
// and the guard that keeps a queued save from undoing either command.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>

#include "app/backup_commands.hpp"
#include "app/commands_reload_guard.hpp"
#include "backup/copies.hpp"
#include "backup/restore.hpp"
#include "base/chosen_file.hpp"
#include "base/local_time.hpp"
#include "command_test_support.hpp"
#include "store/schema.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using dv::test::names_in;
using dv::test::ok_value;
using dv::test::read_file;
using dv::test::rejection;
using dv::test::save_args;

namespace {

std::string quoted(const fs::path& path) { return nlohmann::json(path.string()).dump(); }
std::string folder_args(const fs::path& folder) { return "{\"folder\":" + quoted(folder) + "}"; }
std::string path_args(const fs::path& file) { return "{\"path\":" + quoted(file) + "}"; }

// A database of schema version 1 with rows of its own (one person, one rotation).
fs::path make_version1_file(const fs::path& file, bool with_rotation_table = true) {
  dv::Connection db = dv::test::open_file(file);
  dv::test::exec_on(db.get(), dv::MIGRATIONS[0].sql);
  dv::test::exec_on(db.get(),
                    "INSERT INTO schema_version (version, applied_at) VALUES (1, '2020-01-01');"
                    "INSERT INTO person (id, badge, name, employment, active, notes) VALUES (7, '7', 'Old', 'full', 1, NULL);"
                    "INSERT INTO rotation (id, name, cycle_length_days, pattern, anchor_date) VALUES (4, 'Mine', 2, '10', '2020-01-01');");
  if (!with_rotation_table) dv::test::exec_on(db.get(), "DROP TABLE rotation");
  return file;
}

// A saved month's JSON with its first "{" turned into "[", and what loading it answers.
constexpr const char* kDamagedMonth =
    R"(["month":"2026-03","builtAt":"2026-03-01T08:00:00.000Z","frozen":true,"built":{"month":"2026-03","entries":[]}})";
constexpr const char* kDamagedMonthLoadText =
    "The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, etc.";

class OffpcRestore : public ::testing::Test {
 protected:
  dv::test::TempDir tmp;
  fs::path documents = tmp.path() / "Documents";
  fs::path data = documents / "Dovanta";
  std::shared_ptr<dv::AppStore> store = dv::setup_hook(documents);

  void SetUp() override { ok_value(store, "save_dataset_cmd", save_args(dv::test::fixture("small.json"))); }

  nlohmann::json loaded() { return nlohmann::json::parse(ok_value(store, "load_state")); }
  std::string setting(const char* key) {
    auto db = store->db.lock();
    return dv::test::query(db->get(), std::string("SELECT value FROM settings WHERE key = '") + key + "'");
  }
  std::string log() { return read_file(data / "logs" / "rostavo.log"); }
};

TEST_F(OffpcRestore, ACopyIntoAFolderThatDoesNotExistYet) {
  const fs::path folder = tmp.path() / "usb" / "new" / "O'Brien";
  const nlohmann::json info = nlohmann::json::parse(ok_value(store, "backup_to_folder", folder_args(folder)));
  const std::string name = info["name"];
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(dovanta-\d{4}-\d\d-\d\d_\d{6}\.sqlite)"))) << name;
  EXPECT_EQ(info["path"], (folder / name).string());
  const std::string at = info["modifiedAt"];
  EXPECT_TRUE(std::regex_match(at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?[+-]\d\d:\d\d)")))
      << at;
  EXPECT_EQ(dv::validate_backup_file(folder / name).value(), 2);
  EXPECT_EQ(setting("backup_folder"), folder.string() + "\n");
  EXPECT_EQ(setting("last_offpc_backup_at"), at + "\n");
  EXPECT_EQ(dv::test::query_file(folder / name, "SELECT value FROM settings WHERE key = 'last_offpc_backup_at'"),
            at + "\n") << "the rows are written before the copy";
  EXPECT_TRUE(log().ends_with(" off-pc backup " + (folder / name).string() + "\n")) << log();
  EXPECT_EQ(loaded()["data"]["settings"]["lastOffpcBackupAt"], at);
}

// The reply text of `command`, run on a start of its own on `documents` by a process that file
// modes hold for (the tests may run as root), with "ok: " before the text of a success.
std::string reply_without_capabilities(const fs::path& documents, const char* command, const std::string& args) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const int code = dv::test::in_child_without_capabilities([&] {
    const auto store = dv::setup_hook(documents);
    const std::optional<dv::Reply> reply = dv::test::invoke(store, command, args);
    const std::string text = !reply ? "not handled" : (reply->ok ? "ok: " : "") + reply->text;
    return ::write(pipe_ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
  });
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  EXPECT_EQ(code, 0) << "the child without capabilities";
  return text;
}

// A copy that is not written and synced records nothing: the folder and the time of the last
// copy stay as they were, so the reminder still counts from the last copy that exists.
TEST_F(OffpcRestore, ACopyThatFailsLeavesTheFolderAndTimeOfTheLastCopy) {
  const nlohmann::json last = nlohmann::json::parse(ok_value(store, "backup_to_folder", folder_args(tmp.path() / "last")));
  const std::string recorded_folder = (tmp.path() / "last").string() + "\n";
  const std::string recorded_at = last["modifiedAt"].get<std::string>() + "\n";

  // Every name the next seconds can give is taken.
  const fs::path taken = tmp.path() / "taken";
  const auto now = std::chrono::system_clock::now();
  for (int s = 0; s < 5; ++s) {
    dv::test::write_file(taken / ("dovanta-" + dv::format_local(now + std::chrono::seconds(s), "%Y-%m-%d_%H%M%S") + ".sqlite"),
                         "taken");
  }
  // A folder the planner may not write in.
  const fs::path read_only = tmp.path() / "read-only";
  fs::create_directories(read_only);
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  dv::test::write_file(tmp.path() / "a-file", "");

  const std::string text = rejection(store, "backup_to_folder", folder_args(taken));
  EXPECT_EQ(text.rfind("backup already exists: " + taken.string() + "/dovanta-", 0), 0u) << text;
  for (const std::string& name : names_in(taken)) EXPECT_EQ(read_file(taken / name), "taken");
  EXPECT_EQ(reply_without_capabilities(documents, "backup_to_folder", folder_args(read_only)),
            "Permission denied (os error 13)");
  EXPECT_TRUE(names_in(read_only).empty());
  EXPECT_EQ(rejection(store, "backup_to_folder", folder_args(tmp.path() / "a-file")),
            "Could not use that folder: Not a directory (os error 20)");

  EXPECT_EQ(setting("backup_folder"), recorded_folder);
  EXPECT_EQ(setting("last_offpc_backup_at"), recorded_at);
  EXPECT_EQ(log().find("off-pc backup " + taken.string()), std::string::npos);
  EXPECT_EQ(log().find("off-pc backup " + read_only.string()), std::string::npos);
}

TEST_F(OffpcRestore, ACopyIsRefusedWhileARestoreIsNeededAndWritesNoRow) {
  {
    auto flag = store->needs_restore.lock();
    *flag = true;
  }
  EXPECT_EQ(rejection(store, "backup_to_folder", folder_args(tmp.path() / "usb")), "Restore the schedule before copying it.");
  EXPECT_EQ(setting("backup_folder"), "");
  EXPECT_EQ(setting("last_offpc_backup_at"), "");
  EXPECT_FALSE(fs::exists(tmp.path() / "usb"));
}

TEST_F(OffpcRestore, ACopyInTheBackupSubfolderIsSweptAtTheNextStartButTheCloseBackupStays) {
  const nlohmann::json info = nlohmann::json::parse(ok_value(store, "backup_to_folder", folder_args(data / "backup")));
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  EXPECT_TRUE(fs::exists(info["path"].get<std::string>()));
  const auto next = dv::setup_hook(documents);
  EXPECT_EQ(names_in(data / "backup"), std::set<std::string>{"dovanta-backup.sqlite"});
}

TEST(Rfc3339Local, FractionAndOffset) {
  struct Case {
    const char* tz;
    long long nanos;
    const char* expected;
  };
  const Case cases[] = {
      {"UTC0", 0, "2026-03-05T14:03:07+00:00"},
      {"UTC0", 120'000'000, "2026-03-05T14:03:07.120+00:00"},
      {"UTC0", 1'000'000, "2026-03-05T14:03:07.001+00:00"},
      {"UTC0", 123'456'000, "2026-03-05T14:03:07.123456+00:00"},
      {"UTC0", 123'456'789, "2026-03-05T14:03:07.123456789+00:00"},
      {"UTC0", 100, "2026-03-05T14:03:07.000000100+00:00"},
      {"EST5", 0, "2026-03-05T09:03:07-05:00"},
      {"IST-5:30", 500'000'000, "2026-03-05T19:33:07.500+05:30"},
  };
  for (const Case& c : cases) {
    dv::test::ScopedEnv tz("TZ", c.tz);
    tzset();
    const auto when = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(1772719387) +
                                                                        std::chrono::nanoseconds(c.nanos)));
    EXPECT_EQ(dv::rfc3339_local(when), c.expected) << c.tz << " " << c.nanos;
  }
  tzset();
}

TEST_F(OffpcRestore, RestoresThatAreRefusedChangeNothingAndMakeNoRollbackCopy) {
  dv::test::write_file(tmp.path() / "text.sqlite", "just text");
  dv::test::write_file(tmp.path() / "empty.sqlite", "");
  fs::create_directories(tmp.path() / "a-folder");
  ASSERT_EQ(::mkfifo((tmp.path() / "a-fifo").c_str(), 0644), 0);
  {
    dv::Connection other = dv::test::open_file(tmp.path() / "other.sqlite");
    dv::test::exec_on(other.get(), "CREATE TABLE notes (x); INSERT INTO notes VALUES (1)");
  }
  dv::test::make_database_file(tmp.path() / "newer.sqlite", dv::test::fixture("small.json"));
  {
    dv::Connection newer = dv::test::open_file(tmp.path() / "newer.sqlite");
    dv::test::exec_on(newer.get(), "INSERT INTO schema_version (version, applied_at) VALUES (3, 'later')");
  }
  struct Case {
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {"text.sqlite", "That file is not a Dovanta database."},
      {"a-folder", "Choose a backup file."},
      {"missing.sqlite", "Choose a backup file."},
      {"a-fifo", "Choose a backup file."},  // without a writer, opening it would wait for ever
      {"empty.sqlite", "That file is not a Rostavo database."},
      {"other.sqlite", "That file is not a Rostavo database."},
      {"newer.sqlite", "That backup is from a newer version (schema 3). This app understands schema 2."},
  };
  const std::string before = dv::test::dump_store(*store);
  for (const Case& c : cases) {
    EXPECT_EQ(rejection(store, "restore_backup", path_args(tmp.path() / c.file)), c.text) << c.file;
    EXPECT_EQ(dv::test::dump_store(*store), before);
    EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite"));
  }
  EXPECT_EQ(log().find("restored"), std::string::npos);
}

// A NUL character would cut the path short: the restore would read another file, the log would
// get the NUL, the copy would land in a folder named after half the path.
TEST_F(OffpcRestore, PathsWithANulCharacterAreRefusedAndChangeNothing) {
  const fs::path good = dv::test::make_database_file(tmp.path() / "good.sqlite", dv::test::fixture("medium.json"));
  const std::string nul(1, '\0');
  const std::string before = dv::test::dump_store(*store);
  EXPECT_EQ(rejection(store, "restore_backup", "{\"path\":" + nlohmann::json(good.string() + nul + ".other").dump() + "}"),
            "That path contains a NUL character.");
  EXPECT_EQ(rejection(store, "backup_to_folder",
                      "{\"folder\":" + nlohmann::json((tmp.path() / "usb").string() + nul + "/stick").dump() + "}"),
            "That path contains a NUL character.");
  EXPECT_EQ(dv::test::dump_store(*store), before);
  EXPECT_FALSE(fs::exists(tmp.path() / "usb"));
  EXPECT_EQ(log().find("restored"), std::string::npos);
  EXPECT_EQ(log().find("off-pc backup"), std::string::npos);
}

// A relative folder is taken from the working folder, also one whose name begins "file:",
// which SQLite would otherwise read as a URI.
TEST_F(OffpcRestore, ARelativeFolderBeginningWithFileIsAFolderNotAUri) {
  const fs::path was = fs::current_path();
  fs::current_path(tmp.path());
  const std::string reply = ok_value(store, "backup_to_folder", R"({"folder":"file:usb?mode=memory"})");
  fs::current_path(was);
  const nlohmann::json info = nlohmann::json::parse(reply);
  const fs::path copy = tmp.path() / "file:usb?mode=memory" / info["name"].get<std::string>();
  EXPECT_EQ(info["path"], copy.string());
  EXPECT_EQ(dv::validate_backup_file(copy).value(), 2);
  EXPECT_EQ(setting("backup_folder"), "file:usb?mode=memory\n") << "the folder as the page sent it";
}

// Runs `command` with a hook that, right after the program has opened and checked a path for
// which `swap` answers true, puts something else at that path. Gives the reply, or none when the
// command was still waiting after a minute (a reader stuck on a FIFO at `unblock` is then freed).
std::optional<dv::Reply> with_swap_after_open(const std::shared_ptr<dv::AppStore>& store, const char* command,
                                              const std::string& args, const std::function<bool(const fs::path&)>& swap,
                                              const fs::path& unblock) {
  dv::set_after_open_hook_for_tests([&swap](const fs::path& opened) { (void)swap(opened); });
  auto reply = std::async(std::launch::async, [&] { return dv::test::invoke(store, command, args); });
  const bool ended = reply.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  if (!ended) ::close(::open(unblock.c_str(), O_WRONLY | O_NONBLOCK));
  const std::optional<dv::Reply> answer = reply.get();
  dv::set_after_open_hook_for_tests(nullptr);
  if (!ended) return std::nullopt;
  return answer;
}

// The chosen backup is opened once and read through that one descriptor: a FIFO put in its place
// right after the check (which would hold an open by name, with the database lock, for ever)
// changes nothing, and the file as chosen is restored.
TEST_F(OffpcRestore, TheChosenBackupIsReadOnceWhateverIsPutInItsPlaceAfterwards) {
  const fs::path chosen = dv::test::make_database_file(tmp.path() / "chosen.sqlite", dv::test::fixture("medium.json"));
  const fs::path fifo = tmp.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::optional<dv::Reply> reply = with_swap_after_open(
      store, "restore_backup", path_args(chosen),
      [&](const fs::path& opened) {
        if (opened != chosen) return false;
        fs::rename(fifo, chosen);
        return true;
      },
      chosen);
  ASSERT_TRUE(reply.has_value()) << "the restore waited on the FIFO put in the chosen file's place";
  EXPECT_TRUE(reply->ok) << reply->text;
  EXPECT_TRUE(fs::is_fifo(chosen)) << "the swap did happen";
  EXPECT_EQ(loaded()["data"]["people"], nlohmann::json::parse(dv::test::fixture("medium.json"))["people"]);
}

// A backup last written in WAL mode is read from the file itself, and nothing is made beside it.
TEST_F(OffpcRestore, ABackupLastWrittenInWalModeRestores) {
  const fs::path chosen = dv::test::make_database_file(tmp.path() / "wal.sqlite", dv::test::fixture("medium.json"));
  {
    dv::Connection db = dv::test::open_file(chosen);
    dv::test::exec_on(db.get(), "PRAGMA journal_mode=WAL;");
  }
  ASSERT_EQ(read_file(chosen)[18], 2) << "the file is in WAL mode";
  EXPECT_EQ(ok_value(store, "restore_backup", path_args(chosen)), "null");
  EXPECT_EQ(loaded()["data"]["people"], nlohmann::json::parse(dv::test::fixture("medium.json"))["people"]);
  EXPECT_EQ(names_in(tmp.path()).count("wal.sqlite-shm"), 0u);
}

// Bytes this thread has read through the system's read calls so far; none where the system does
// not count them.
std::optional<std::uint64_t> bytes_read_by_this_thread() {
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

constexpr std::uint64_t kOneGigabyte = std::uint64_t{1} << 30;

// A chosen file that does not begin as a SQLite database does (here a video's first bytes, then a
// gigabyte) is refused having read its first bytes, and leaves nothing in the data folder.
TEST_F(OffpcRestore, AFileThatIsNoDatabaseIsRefusedHavingReadItsFirstBytes) {
  const fs::path video = tmp.path() / "holiday.webm";
  dv::test::write_file(video, std::string("\x1a\x45\xdf\xa3", 4) + std::string(4092, 'v'));
  fs::resize_file(video, kOneGigabyte);
  const std::optional<std::uint64_t> before = bytes_read_by_this_thread();
  if (!before) GTEST_SKIP() << "this system does not count the bytes a thread reads";
  EXPECT_EQ(rejection(store, "restore_backup", path_args(video)), "That file is not a Dovanta database.");
  EXPECT_LT(*bytes_read_by_this_thread() - *before, 64u * 1024) << "bytes read";
  EXPECT_EQ(names_in(data).count(".restore-source.sqlite"), 0u);
  EXPECT_EQ(names_in(data).count(".restore-rollback.sqlite"), 0u);
}

// A file that keeps growing while it is restored is read up to the size it had when it was
// opened: the restore ends, with the backup as it was then, having read little more than that.
TEST_F(OffpcRestore, AGrowingFileIsReadUpToItsSizeWhenOpened) {
  const std::string medium = dv::test::fixture("medium.json");
  const fs::path chosen = dv::test::make_database_file(tmp.path() / "growing.sqlite", medium);
  const std::uintmax_t size_at_open = fs::file_size(chosen);
  const std::optional<std::uint64_t> before = bytes_read_by_this_thread();
  if (!before) GTEST_SKIP() << "this system does not count the bytes a thread reads";
  // Right after the open: 16 MB more at once, then more for as long as the restore runs (at most
  // 128 MB in all).
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  constexpr int kAtOnce = 16, kAtMost = 128;
  const std::string chunk(kChunk, 'g');
  std::atomic<bool> ended{false};
  std::thread writer;
  dv::set_after_open_hook_for_tests([&](const fs::path& opened) {
    if (opened != chosen) return;
    {
      std::ofstream out(chosen, std::ios::binary | std::ios::app);
      for (int i = 0; i < kAtOnce; ++i) out.write(chunk.data(), kChunk);
    }
    writer = std::thread([&] {
      std::ofstream out(chosen, std::ios::binary | std::ios::app);
      for (int i = kAtOnce; i < kAtMost && !ended; ++i) out.write(chunk.data(), kChunk).flush();
    });
  });
  const std::optional<dv::Reply> reply = dv::test::invoke(store, "restore_backup", path_args(chosen));
  const std::uint64_t read = *bytes_read_by_this_thread() - *before;
  ended = true;
  if (writer.joinable()) writer.join();
  dv::set_after_open_hook_for_tests(nullptr);
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->ok) << reply->text;
  EXPECT_GE(fs::file_size(chosen), size_at_open + kAtOnce * kChunk) << "the file grew after it was opened";
  EXPECT_LT(read, kAtOnce * kChunk / 2) << "bytes read, the file being " << size_at_open << " bytes when opened";
  EXPECT_EQ(loaded()["data"]["people"], nlohmann::json::parse(medium)["people"]);
  EXPECT_EQ(names_in(data).count(".restore-source.sqlite"), 0u);
}

// A gigabyte file (a backup followed by a hole: quick to make) is restored by a process whose
// resident memory stays far below the file's size.
TEST(RestoreMemory, AGigabyteFileIsRestoredInLittleMemory) {
  dv::test::TempDir tmp;
  const fs::path chosen = dv::test::make_database_file(tmp.path() / "big.sqlite", dv::test::fixture("medium.json"));
  fs::resize_file(chosen, kOneGigabyte);
  const fs::path documents = tmp.path() / "Documents";
  const auto [code, peak_kilobytes] = dv::test::in_child_with_peak_memory([&] {
    const auto store = dv::setup_hook(documents);
    const std::optional<dv::Reply> reply = dv::test::invoke(store, "restore_backup", path_args(chosen));
    return reply && reply->ok ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "the restore succeeded";
  EXPECT_LT(peak_kilobytes, 200 * 1024) << "peak resident memory in kB";
  RecordProperty("peak_resident_kilobytes", std::to_string(peak_kilobytes));
  EXPECT_EQ(dv::test::query_file(documents / "Dovanta" / "rostavo.sqlite", "SELECT count(*) FROM person"), "40\n");
}

// The copy is written only into a file it made itself, and takes its dated name from nothing
// else: a link or FIFO put in place of that file while it is written, or standing at the dated
// name, is never followed or opened and stays as it was; no copy appears and no time is recorded.
TEST_F(OffpcRestore, TheCopyIsWrittenOnlyIntoTheFileItMadeWhateverIsPutAtItsName) {
  const fs::path elsewhere = tmp.path() / "elsewhere.sqlite";
  const auto put = [&](bool link, const fs::path& at) {
    if (link) {
      fs::create_symlink(elsewhere, at);
    } else {
      ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
    }
  };
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a FIFO");
    const fs::path folder = tmp.path() / (link ? "usb-link" : "usb-fifo");
    const fs::path replacement = tmp.path() / (link ? "link" : "fifo");
    put(link, replacement);
    fs::path own;  // known once the copy has made it
    const std::optional<dv::Reply> reply = with_swap_after_open(
        store, "backup_to_folder", folder_args(folder),
        [&](const fs::path& opened) {
          if (opened.parent_path() != folder) return false;
          own = opened;
          fs::rename(replacement, opened);
          return true;
        },
        own);
    ASSERT_TRUE(reply.has_value()) << "the copy waited on the FIFO put in place of its file";
    ASSERT_FALSE(own.empty());
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->text, "The new file was moved away while it was written.");
    EXPECT_EQ(names_in(folder), std::set<std::string>{own.filename().string()}) << "what was put there stays";
  }
  // Every dated name the next seconds can give holds a link.
  const fs::path folder = tmp.path() / "usb-named";
  fs::create_directories(folder);
  std::set<std::string> links;
  const auto now = std::chrono::system_clock::now();
  for (int s = 0; s < 5; ++s) {
    const std::string name = "dovanta-" + dv::format_local(now + std::chrono::seconds(s), "%Y-%m-%d_%H%M%S") + ".sqlite";
    put(true, folder / name);
    links.insert(name);
  }
  const std::string text = rejection(store, "backup_to_folder", folder_args(folder));
  EXPECT_EQ(text.rfind("backup already exists: " + folder.string() + "/dovanta-", 0), 0u) << text;
  EXPECT_EQ(names_in(folder), links);
  for (const std::string& name : links) EXPECT_TRUE(fs::is_symlink(folder / name)) << name;

  EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere))) << "nothing was written where a link leads";
  EXPECT_EQ(setting("last_offpc_backup_at"), "") << "no copy, no time recorded";
}

// A tmpfs of its own for the test, mounted in a mount namespace of its own that a child process
// holds: no other process sees it, and it goes with the child whatever becomes of the test. Its
// files are reached through the child's view of the file system (path()).
class PrivateSmallDisk {
 public:
  PrivateSmallDisk(const fs::path& mount_point, const std::string& size)
      : mount_point_((fs::create_directories(mount_point), mount_point)), options_("size=" + size), child_([this] {
          const bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                               ::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
          return mounted ? 0 : errno;
        }) {}
  bool mounted() const { return child_.result() == 0; }
  std::string error() const { return child_.result() ? std::strerror(*child_.result()) : "the child that mounts ended"; }
  fs::path path() const { return "/proc/" + std::to_string(child_.pid()) + "/root" + mount_point_.string(); }

 private:
  fs::path mount_point_;
  std::string options_;
  dv::test::ChildUntilGone child_;
};

// A copy that runs out of space leaves nothing in the chosen folder: no damaged file under a
// copy's name, where a planner would take it for a backup, and none of its own; one that fits
// leaves the whole copy under its name and nothing else.
TEST_F(OffpcRestore, ACopyOntoAFullDiskLeavesNothingBehind) {
  PrivateSmallDisk disk(tmp.path() / "usb", "200k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.error() << "); not run";
  const fs::path folder = disk.path() / "backups";
  ok_value(store, "save_dataset_cmd", save_args(dv::test::fixture("large.json")));
  const std::string recorded_at = setting("last_offpc_backup_at");
  EXPECT_EQ(rejection(store, "backup_to_folder", folder_args(folder)), "No space left on device (os error 28)");
  EXPECT_EQ(names_in(folder), std::set<std::string>{});
  EXPECT_EQ(setting("last_offpc_backup_at"), recorded_at);

  ok_value(store, "save_dataset_cmd", save_args(dv::test::fixture("small.json")));
  const nlohmann::json info = nlohmann::json::parse(ok_value(store, "backup_to_folder", folder_args(folder)));
  EXPECT_EQ(names_in(folder), std::set<std::string>{info["name"].get<std::string>()});
  // SQLite would resolve the path of the child's view into this process's own, where no tmpfs is.
  fs::copy_file(folder / info["name"].get<std::string>(), tmp.path() / "copy.sqlite");
  EXPECT_EQ(dv::validate_backup_file(tmp.path() / "copy.sqlite").value(), 2);
}

// The open data file onto itself would wait out the busy time-out on its own lock.
TEST_F(OffpcRestore, TheOpenDataFileIsRefusedAtOnce) {
  fs::create_symlink(data / "rostavo.sqlite", tmp.path() / "link.sqlite");
  const std::string before = dv::test::dump_store(*store);
  for (const fs::path& file : {data / "rostavo.sqlite", data / "logs" / ".." / "rostavo.sqlite", tmp.path() / "link.sqlite"}) {
    EXPECT_EQ(rejection(store, "restore_backup", path_args(file)), "That is the schedule file in use. Choose a backup file.");
  }
  EXPECT_EQ(dv::test::dump_store(*store), before);
  EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite"));
}

// A restore cut short by the end of the process (here killed once it has copied the chosen file
// into the data folder) leaves that copy there, the size of the chosen file. The next start
// removes it before it opens the schedule, and keeps the rollback copy, which may be the only way
// back. Only a regular file of the planner's goes: a link at the name is not followed.
TEST_F(OffpcRestore, AStartRemovesWhatARestoreCutShortLeftButKeepsTheRollbackCopy) {
  const fs::path chosen = dv::test::make_database_file(tmp.path() / "chosen.sqlite", dv::test::fixture("medium.json"));
  const fs::path source = data / dv::kBackupCopyName;
  const fs::path journal = dv::with_suffix(source, "-journal");
  const fs::path rollback = data / dv::kRollbackName;
  const auto start = [&] {
    const auto next = dv::setup_hook(documents);
    EXPECT_FALSE(next->read_needs_restore()) << next->read_open_error().value_or("");
  };

  const int killed = dv::test::in_child([&] {
    const dv::Result<dv::ChosenBackup> file = dv::open_chosen_backup(chosen);
    if (!file) return 1;
    const dv::Result<dv::BackupCopy> copy = dv::copy_chosen_backup(*file, data);
    if (!copy) return 2;
    ::raise(SIGKILL);
    return 3;
  });
  ASSERT_EQ(killed, -1) << "the restore's copy was not made";
  ASSERT_EQ(fs::file_size(source), fs::file_size(chosen));
  dv::test::write_file(journal, "a journal beside it");
  dv::test::make_database_file(rollback, dv::test::fixture("small.json"));
  const std::string rollback_bytes = read_file(rollback);
  start();
  EXPECT_FALSE(fs::exists(fs::symlink_status(source)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
  EXPECT_EQ(read_file(rollback), rollback_bytes) << "the rollback copy stays as it was";

  const fs::path elsewhere = tmp.path() / "elsewhere.sqlite";
  dv::test::write_file(elsewhere, "not the planner's leftover");
  const struct {
    const char* what;
    std::function<void()> put;
  } others[] = {
      {"a link", [&] { fs::create_symlink(elsewhere, source); }},
      {"a folder", [&] { fs::create_directories(source); }},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.what);
    other.put();
    const fs::file_type before = fs::symlink_status(source).type();
    start();
    EXPECT_EQ(fs::symlink_status(source).type(), before) << "it stays as it was";
    EXPECT_EQ(read_file(elsewhere), "not the planner's leftover");
    fs::remove(source);
  }
}

TEST_F(OffpcRestore, AVersion1FileEndsAtVersion2WithItsOwnRows) {
  const fs::path file = make_version1_file(tmp.path() / "v1.sqlite");
  dv::test::write_file(data / ".restore-rollback.sqlite", "left by a restore cut short");
  EXPECT_EQ(ok_value(store, "restore_backup", path_args(file)), "null");
  {
    auto db = store->db.lock();
    EXPECT_EQ(dv::current_schema_version(db->get()).value(), 2);
  }
  ok_value(store, "load_state");  // the page's reload after a restore
  const nlohmann::json state = loaded();
  ASSERT_EQ(state["data"]["people"].size(), 1u);
  EXPECT_EQ(state["data"]["people"][0]["name"], "Old");
  EXPECT_EQ(state["data"]["rotations"][0]["name"], "Mine");
  EXPECT_EQ(state["data"]["rotations"].size(), 6u) << "migration 2 added the five presets";
  EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite"));
  EXPECT_TRUE(log().ends_with(" restored " + file.string() + "\n"));
}

TEST_F(OffpcRestore, AFailureAfterTheCopyBeganRollsBack) {
  // A migration that cannot run on the chosen file, and a final integrity check that fails.
  const fs::path broken_v1 = make_version1_file(tmp.path() / "v1.sqlite", /*with_rotation_table=*/false);
  const fs::path good = dv::test::make_database_file(tmp.path() / "good.sqlite", "{\"people\":[],\"shifts\":[],\"rotations\":[],"
      "\"assignments\":[],\"weekdayRules\":[],\"timeOffTypes\":[],\"timeOff\":[],\"events\":[],\"eventExceptions\":[],"
      "\"overrides\":[],\"settings\":{\"titleFormat\":\"t\",\"subtitle\":\"s\",\"footerEnabled\":true,\"footerFormat\":\"f\","
      "\"openLabel\":\"o\",\"paper\":\"letter\",\"offpcReminderDays\":14,\"weekStart\":\"sunday\",\"wizardDone\":true}}");
  const std::string before = dv::test::dump_store(*store);

  EXPECT_EQ(rejection(store, "restore_backup", path_args(broken_v1)).rfind("migration 2 failed: no such table: rotation", 0), 0u);
  EXPECT_EQ(dv::test::dump_store(*store), before);
  EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite"));

  {
    // An index of a temporary table that no longer matches its rows: the check of the open
    // connection, which covers every schema, fails after the copy.
    auto db = store->db.lock();
    dv::test::exec_on(db->get(),
                      "CREATE TEMP TABLE t (a, b); CREATE INDEX temp.t_a ON t (a); INSERT INTO t VALUES (1, 2), (3, 4);"
                      "PRAGMA writable_schema = ON;"
                      "UPDATE sqlite_temp_master SET sql = 'CREATE INDEX t_a ON t (b)' WHERE name = 't_a';"
                      "PRAGMA writable_schema = RESET;");
  }
  EXPECT_EQ(rejection(store, "restore_backup", path_args(good)), "The restored file failed its integrity check.");
  EXPECT_EQ(dv::test::dump_store(*store), before);
  EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite"));
  EXPECT_EQ(loaded()["data"]["people"].size(), 3u);
}

// Files that pass every check of the file and of the restored database but whose content the
// page cannot load: the restore rolls back with the load's own text, and saves go on.
TEST_F(OffpcRestore, ContentThatCannotBeLoadedRollsBackWithTheLoadsText) {
  const fs::path damaged_month = dv::test::make_database_file(tmp.path() / "month.sqlite", dv::test::fixture("small.json"));
  {
    // A saved month whose JSON lost one byte: "{" became "[". The integrity check still says ok.
    dv::Connection db = dv::test::open_file(damaged_month);
    const std::string insert =
        std::string("INSERT INTO settings (key, value) VALUES ('built_month:2026-03', '") + kDamagedMonth + "')";
    dv::test::exec_on(db.get(), insert.c_str());
  }
  {
    // Another program's database that keeps a schema history of version 2 and none of our tables.
    dv::Connection other = dv::test::open_file(tmp.path() / "other.sqlite");
    dv::test::exec_on(other.get(),
                      "CREATE TABLE schema_version (version INTEGER, applied_at TEXT);"
                      "INSERT INTO schema_version VALUES (2, 'then'); CREATE TABLE notes (x); INSERT INTO notes VALUES (1)");
  }
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"month.sqlite", kDamagedMonthLoadText},
      {"other.sqlite", "no such table: settings"},
  };
  const std::string before = dv::test::dump_store(*store);
  for (const auto& c : cases) {
    EXPECT_EQ(rejection(store, "restore_backup", path_args(tmp.path() / c.file)), c.text) << c.file;
    EXPECT_EQ(dv::test::dump_store(*store), before) << c.file;
    EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite")) << c.file;
    // Nothing was restored, so the page's next save is no stale one and goes through.
    ok_value(store, "save_dataset_cmd", save_args(dv::test::fixture("small.json")));
  }
  EXPECT_EQ(loaded()["data"], nlohmann::json::parse(dv::test::fixture("small.json")));
  EXPECT_EQ(log().find("restored"), std::string::npos);
}

TEST_F(OffpcRestore, TheCloseBackupRestoresAndStaysInPlace) {
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  const fs::path backup = data / "backup" / "dovanta-backup.sqlite";
  const std::string bytes = read_file(backup);
  ok_value(store, "save_dataset_cmd", save_args(dv::test::fixture("medium.json")));
  const nlohmann::json listed = nlohmann::json::parse(ok_value(store, "list_backups"));
  EXPECT_EQ(ok_value(store, "restore_backup", "{\"path\":" + listed[0]["path"].dump() + "}"), "null");
  EXPECT_EQ(read_file(backup), bytes);
  EXPECT_EQ(loaded()["data"], nlohmann::json::parse(dv::test::fixture("small.json")));
}

TEST_F(OffpcRestore, AQueuedSaveCannotUndoARestoreOrTheCopysSettingsRows) {
  const std::string medium = dv::test::fixture("medium.json");
  const fs::path file = dv::test::make_database_file(tmp.path() / "medium.sqlite", medium);
  ok_value(store, "restore_backup", path_args(file));
  const std::string small_save = save_args(dv::test::fixture("small.json"));
  EXPECT_EQ(rejection(store, "save_dataset_cmd", small_save), dv::kReloadBeforeSaving);
  EXPECT_EQ(rejection(store, "save_month_cmd",
                      R"({"saved":{"month":"2024-01","builtAt":"t","frozen":true,"built":{}}})"),
            dv::kReloadBeforeSaving);
  EXPECT_TRUE(loaded()["data"] == nlohmann::json::parse(dv::test::loaded_form(tmp.path() / "reference", medium)));
  ok_value(store, "save_dataset_cmd", small_save);  // after the reload saves work again

  // An off-PC copy: a save queued before the reload keeps the two rows that the copy wrote.
  const nlohmann::json info = nlohmann::json::parse(ok_value(store, "backup_to_folder", folder_args(tmp.path() / "usb")));
  ok_value(store, "save_dataset_cmd", small_save);  // the page's older settings: no folder, no time
  const nlohmann::json settings = loaded()["data"]["settings"];
  EXPECT_EQ(settings["backupFolder"], (tmp.path() / "usb").string());
  EXPECT_EQ(settings["lastOffpcBackupAt"], info["modifiedAt"]);
  ok_value(store, "save_dataset_cmd", small_save);  // after the reload the page's values count
  EXPECT_TRUE(loaded()["data"]["settings"]["backupFolder"].is_null());
}

// The start after a data file that is not a database at all: SQLite can neither copy it nor
// copy into it, so the restore moves it aside and puts the backup in its place.
class RestoreOverAnUnreadableFile : public ::testing::Test {
 protected:
  dv::test::TempDir tmp;
  fs::path documents = tmp.path() / "Documents";
  fs::path data = documents / "Dovanta";
  fs::path live = data / "rostavo.sqlite";
  const std::string garbage = std::string(3000, 'x');
  std::shared_ptr<dv::AppStore> store = [this] {
    dv::test::write_file(live, garbage);
    dv::test::write_file(data / "rostavo.sqlite-journal", "");
    dv::test::write_file(data / "rostavo.sqlite-wal", "stale");
    return dv::setup_hook(documents);
  }();

  std::set<std::string> damaged_copies() {
    std::set<std::string> found;
    for (const std::string& name : names_in(data)) {
      if (name.rfind("rostavo-damaged-", 0) == 0) found.insert(name);
    }
    return found;
  }
};

TEST_F(RestoreOverAnUnreadableFile, SucceedsAndKeepsTheDamagedFileAside) {
  ASSERT_EQ(rejection(store, "load_state"), "The schedule file failed its integrity check.");
  const fs::path good = dv::test::make_database_file(tmp.path() / "good.sqlite", dv::test::fixture("small.json"));
  dv::test::write_file(data / ".restore-rollback.sqlite", "left by a restore cut short");
  EXPECT_EQ(ok_value(store, "restore_backup", path_args(good)), "null");
  const std::set<std::string> aside = damaged_copies();
  ASSERT_GE(aside.size(), 3u) << "the file, its journal and its write-ahead log";
  const std::string kept = *aside.begin();
  EXPECT_EQ(read_file(data / kept), garbage);
  EXPECT_EQ(read_file(data / (kept + "-wal")), "stale");
  for (const char* companion : {"rostavo.sqlite-journal", "rostavo.sqlite-wal", "rostavo.sqlite-shm"}) {
    EXPECT_FALSE(fs::exists(data / companion)) << companion << " must not meet the new file";
  }
  EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite"));
  const nlohmann::json init = nlohmann::json::parse(ok_value(store, "init_app"));
  EXPECT_EQ(init["corrupt"], false);
  EXPECT_TRUE(init["error"].is_null());
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "load_state"))["data"], nlohmann::json::parse(dv::test::fixture("small.json")));
  ok_value(store, "save_dataset_cmd", save_args(dv::test::fixture("medium.json")));
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  EXPECT_EQ(dv::validate_backup_file(data / "backup" / "dovanta-backup.sqlite").value(), 2);

  const auto next = dv::setup_hook(documents);
  EXPECT_TRUE(nlohmann::json::parse(ok_value(next, "load_state"))["data"] ==
              nlohmann::json::parse(dv::test::loaded_form(tmp.path() / "reference", dv::test::fixture("medium.json"))));
}

TEST_F(RestoreOverAnUnreadableFile, AFailurePutsTheDamagedFileBack) {
  const fs::path broken_v1 = make_version1_file(tmp.path() / "v1.sqlite", /*with_rotation_table=*/false);
  EXPECT_EQ(rejection(store, "restore_backup", path_args(broken_v1)).rfind("migration 2 failed", 0), 0u);
  EXPECT_EQ(read_file(live), garbage);
  EXPECT_TRUE(fs::exists(data / "rostavo.sqlite-journal"));
  EXPECT_EQ(read_file(data / "rostavo.sqlite-wal"), "stale");
  EXPECT_TRUE(damaged_copies().empty());
  EXPECT_EQ(rejection(store, "load_state"), "The schedule file failed its integrity check.");
  // and a good file still restores afterwards
  const fs::path good = dv::test::make_database_file(tmp.path() / "good.sqlite", dv::test::fixture("small.json"));
  EXPECT_EQ(ok_value(store, "restore_backup", path_args(good)), "null");
}

// A database whose pages after the first are overwritten: it opens, fails its check at start,
// and cannot be copied; the restore replaces it as a file like one that is no database at all.
TEST(RestoreOverADamagedFile, ReplacesTheFileAndKeepsTheDamagedOneAside) {
  dv::test::TempDir tmp;
  const fs::path data = tmp.path() / "Dovanta";
  fs::create_directories(data);
  dv::test::make_database_file(data / "rostavo.sqlite", dv::test::fixture("medium.json"));
  std::string bytes = read_file(data / "rostavo.sqlite");
  ASSERT_GT(bytes.size(), 8192u);
  std::fill(bytes.begin() + 4096, bytes.end(), 'Z');
  dv::test::write_file(data / "rostavo.sqlite", bytes);
  const auto store = dv::setup_hook(tmp.path());
  ASSERT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["corrupt"], true);

  const fs::path good = dv::test::make_database_file(tmp.path() / "good.sqlite", dv::test::fixture("small.json"));
  EXPECT_EQ(ok_value(store, "restore_backup", path_args(good)), "null");
  std::vector<std::string> kept;
  for (const std::string& name : names_in(data)) {
    if (name.rfind("rostavo-damaged-", 0) == 0) kept.push_back(name);
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read_file(data / kept[0]), bytes);
  EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite"));
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "load_state"))["data"], nlohmann::json::parse(dv::test::fixture("small.json")));
}

// A fallback start runs on an in-memory stand-in; a restore there writes the data folder's file,
// the program works on that file from then on, and the next start opens it. A restore that fails
// leaves no file behind and the fallback as it was.
TEST(RestoreOnAFallbackStart, WritesTheDataFoldersFileAndWorksOnItFromThenOn) {
  const struct {
    const char* name;
    void (*prepare)(const fs::path& documents);
    bool kept_aside;  // what stood at the file's name is kept as rostavo-damaged-<time>.sqlite
  } cases[] = {
      {"unverifiable legacy move",
       [](const fs::path& documents) {
         dv::test::write_file(documents / "Quenwick Rostavo" / "rostavo.sqlite", "not a database");
       },
       false},
      {"data file that cannot be opened",
       [](const fs::path& documents) { fs::create_directories(documents / "Dovanta" / "rostavo.sqlite" / "inside"); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dv::test::TempDir tmp;
    const fs::path documents = tmp.path() / "Documents";
    const fs::path data = documents / "Dovanta";
    const fs::path file = data / "rostavo.sqlite";
    c.prepare(documents);
    const auto store = dv::setup_hook(documents);
    ASSERT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["corrupt"], true);
    const auto stand_in = [&] {
      auto db = store->db.lock();
      return dv::is_in_memory(db->get());
    };
    ASSERT_TRUE(stand_in());
    const auto damaged_copies = [&] {
      std::vector<std::string> kept;
      for (const std::string& name : names_in(data)) {
        if (name.rfind("rostavo-damaged-", 0) == 0) kept.push_back(name);
      }
      return kept;
    };

    // A restore that fails its checks in the new file: nothing new stays, the fallback goes on.
    const fs::path broken_v1 = make_version1_file(tmp.path() / "v1.sqlite", /*with_rotation_table=*/false);
    EXPECT_EQ(rejection(store, "restore_backup", path_args(broken_v1)).rfind("migration 2 failed", 0), 0u);
    EXPECT_EQ(fs::is_directory(file), c.kept_aside) << "what stood there is back";
    EXPECT_EQ(fs::exists(file), c.kept_aside);
    EXPECT_EQ(names_in(data).count("rostavo.sqlite-journal"), 0u);
    EXPECT_TRUE(damaged_copies().empty());
    EXPECT_TRUE(stand_in());
    EXPECT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["corrupt"], true);

    const fs::path good = dv::test::make_database_file(tmp.path() / "good.sqlite", dv::test::fixture("small.json"));
    EXPECT_EQ(ok_value(store, "restore_backup", path_args(good)), "null");
    const nlohmann::json init = nlohmann::json::parse(ok_value(store, "init_app"));
    EXPECT_EQ(init["corrupt"], false);
    EXPECT_TRUE(init["error"].is_null());
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(dv::test::query_file(file, "SELECT count(*) FROM person"), "3\n") << "the restore is in the file";
    EXPECT_FALSE(stand_in());
    EXPECT_EQ(damaged_copies().size(), c.kept_aside ? 1u : 0u);
    EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite"));

    // The session's saves (after the page's reload) reach the file, and so does the close backup.
    EXPECT_EQ(nlohmann::json::parse(ok_value(store, "load_state"))["data"], nlohmann::json::parse(dv::test::fixture("small.json")));
    ok_value(store, "save_dataset_cmd", save_args(dv::test::fixture("medium.json")));
    EXPECT_EQ(dv::test::query_file(file, "SELECT count(*) FROM person"), "40\n");
    dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
    EXPECT_EQ(dv::test::query_file(data / "backup" / "dovanta-backup.sqlite", "SELECT count(*) FROM person"), "40\n");

    // The next start opens that file: no fallback, the session's schedule, no offer of the backup.
    const auto next = dv::setup_hook(documents);
    const nlohmann::json next_init = nlohmann::json::parse(ok_value(next, "init_app"));
    EXPECT_EQ(next_init["corrupt"], false);
    EXPECT_EQ(next_init["offerCloseBackup"], false);
    EXPECT_TRUE(nlohmann::json::parse(ok_value(next, "load_state"))["data"] ==
                nlohmann::json::parse(dv::test::loaded_form(tmp.path() / "reference", dv::test::fixture("medium.json"))));
  }
}

// A rollback copy that runs out of space part-way is removed, not left in the data folder.
TEST(RestoreRollbackCopy, APartlyWrittenCopyIsRemoved) {
  dv::test::TempDir tmp;
  const fs::path documents = tmp.path() / "small-disk";
  fs::create_directories(documents);
  if (::mount("tmpfs", documents.c_str(), "tmpfs", 0, "size=4m") != 0) GTEST_SKIP() << "no tmpfs mount here";
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{documents};
  const fs::path good = dv::test::make_database_file(tmp.path() / "good.sqlite", dv::test::fixture("small.json"));
  const auto store = dv::setup_hook(documents);
  ok_value(store, "save_dataset_cmd", save_args(dv::test::fixture("large.json")));
  const fs::path data = documents / "Dovanta";
  const std::string before = dv::test::dump_store(*store);
  // Leave less free space than the database needs for its copy.
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(documents.c_str(), &disk), 0);
  const std::uintmax_t free_bytes = disk.f_bavail * disk.f_frsize;
  const std::uintmax_t size = fs::file_size(data / "rostavo.sqlite");
  ASSERT_GT(free_bytes, size / 2);
  dv::test::write_file(documents / "filler", std::string(free_bytes - size / 2, 'f'));

  const std::string text = rejection(store, "restore_backup", path_args(good));
  EXPECT_NE(text.find("full"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(data / ".restore-rollback.sqlite"));
  EXPECT_EQ(dv::test::dump_store(*store), before);
}

}  // namespace
