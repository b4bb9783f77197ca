// The data file replaced or deleted by another program while the store has it open: the next
// command works on the file now at the path (made again when it is gone), with nothing the open
// file held lost, and a file that cannot be used is refused without harm until a usable one
// stands there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "command_test_support.hpp"
#include "repo/saved_months.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;
using test::ok_value;
using test::query_file;
using test::read_file;
using test::rejection;

// The small fixture with the first person named `name`.
std::string dataset_named(const std::string& name) {
  nlohmann::json data = nlohmann::json::parse(test::fixture("small.json"));
  data["people"][0]["name"] = name;
  return data.dump();
}

std::string month_args(const std::string& month, const std::string& built_at) {
  return R"({"saved":{"month":")" + month + R"(","builtAt":")" + built_at + R"(","frozen":true,"built":{"entries":[]}}})";
}

// The saved months a file holds, "month builtAt" in month order.
std::string months_in(const fs::path& file) {
  return query_file(file,
                    "SELECT json_extract(value, '$.month') || ' ' || json_extract(value, '$.builtAt') FROM settings "
                    "WHERE key LIKE 'built_month:%' ORDER BY key");
}

std::string name_in(const fs::path& file) { return query_file(file, "SELECT name FROM person WHERE id = 1"); }

// "name|number of saved months" of a file.
std::string summary(const fs::path& file) {
  return name_in(file) + "|" + query_file(file, "SELECT count(*) FROM settings WHERE key LIKE 'built_month:%'");
}

// What a sync tool or an editor does: a copy under another name in the folder, renamed over the file.
void replace_with_copy(const fs::path& file) {
  const fs::path copy = file.parent_path() / "rostavo.sqlite.sync-part";
  fs::copy_file(file, copy);
  fs::rename(copy, file);
}

class DataFileReplaced : public ::testing::Test {
 protected:
  test::TempDir tmp;
  std::shared_ptr<AppStore> store = setup_hook(tmp.path());
  fs::path data = tmp.path() / "Dovanta";
  fs::path file = data / "rostavo.sqlite";

  void SetUp() override {
    ok_value(store, "save_dataset_cmd", test::save_args(dataset_named("Before")));
    ok_value(store, "save_month_cmd", month_args("2026-01", "jan-open"));
  }
  std::string log() { return read_file(data / "logs" / "rostavo.log"); }
};

TEST_F(DataFileReplaced, TheNextSaveWritesTheFileAtThePathWhetherReplacedOrDeleted) {
  const std::pair<const char*, void (*)(const fs::path&)> cases[] = {
      {"replaced by a copy", replace_with_copy},
      {"deleted", [](const fs::path& f) { fs::remove(f); }},
  };
  int round = 0;
  for (const auto& [what, act] : cases) {
    SCOPED_TRACE(what);
    const std::string months = months_in(file);
    const std::size_t logged = log().size();
    act(file);
    const std::string name = "After " + std::to_string(++round);
    ok_value(store, "save_dataset_cmd", test::save_args(dataset_named(name)));
    EXPECT_EQ(name_in(file), name + "\n");
    EXPECT_EQ(months_in(file), months) << "the saved months are in the file";
    EXPECT_EQ(query_file(file, "SELECT max(version) FROM schema_version"), "2\n");
    const std::string month = "2026-0" + std::to_string(round + 1);
    ok_value(store, "save_month_cmd", month_args(month, what));
    EXPECT_EQ(months_in(file), months + month + " " + what + "\n");
    EXPECT_NE(log().find(round == 1 ? "schedule file was replaced" : "schedule file was deleted", logged),
              std::string::npos)
        << log();
  }
}

TEST_F(DataFileReplaced, SavedMonthsOfTheOpenFileAreCarriedAndTheNewFilesOwnKept) {
  ok_value(store, "save_month_cmd", month_args("2026-02", "feb-open"));
  ok_value(store, "save_month_cmd", month_args("2026-03", "mar-open"));
  const fs::path copy = data / "elsewhere.sqlite";
  fs::copy_file(file, copy);
  {
    // The other program's file: February built differently, March missing, April its own.
    Connection db = test::open_file(copy);
    ASSERT_TRUE(save_month(db.get(), SavedMonth{"2026-02", "feb-other", true, "{}"}).ok());
    ASSERT_TRUE(save_month(db.get(), SavedMonth{"2026-04", "apr-other", true, "{}"}).ok());
    test::exec_on(db.get(), "DELETE FROM settings WHERE key = 'built_month:2026-03'");
  }
  fs::rename(copy, file);

  ok_value(store, "save_dataset_cmd", test::save_args(dataset_named("After")));
  const std::string months = "2026-01 jan-open\n2026-02 feb-open\n2026-03 mar-open\n2026-04 apr-other\n";
  EXPECT_EQ(months_in(file), months);
  EXPECT_EQ(name_in(file), "After\n");
  const nlohmann::json state = nlohmann::json::parse(ok_value(store, "load_state"));
  EXPECT_EQ(state["months"].size(), 4u);
  EXPECT_EQ(state["months"]["2026-02"]["builtAt"], "feb-open");
}

TEST_F(DataFileReplaced, AFileThatIsNoScheduleIsRefusedWithoutHarmUntilAScheduleStandsThere) {
  const fs::path text = data / "notes.part";
  test::write_file(text, "not a schedule\n");
  fs::rename(text, file);

  const std::string refused = rejection(store, "save_dataset_cmd", test::save_args(dataset_named("After")));
  EXPECT_NE(refused.find("cannot be used"), std::string::npos) << refused;
  EXPECT_EQ(refused.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(read_file(file), "not a schedule\n");
  EXPECT_NE(log().find("integrity check failed"), std::string::npos) << log();

  // The close backup keeps what the open file holds, and the text file stays as it is.
  test::commands().on_run_event(store, RunEvent::Exit);
  EXPECT_EQ(name_in(data / "backup" / "dovanta-backup.sqlite"), "Before\n");
  EXPECT_EQ(read_file(file), "not a schedule\n");

  // Another try once a schedule stands there.
  test::make_database_file(data / "good.part", dataset_named("Elsewhere"));
  fs::rename(data / "good.part", file);
  ok_value(store, "save_dataset_cmd", test::save_args(dataset_named("After")));
  EXPECT_EQ(name_in(file), "After\n");
  EXPECT_EQ(months_in(file), "2026-01 jan-open\n");
}

// Commands that do not save also work on the file now at the path, which holds the open file's
// schedule and its own saved month (April).
TEST(DataFileReplacedBeforeOtherCommands, TheyUseTheFileNowAtThePath) {
  struct Case {
    const char* command;
    std::string (*run)(const std::shared_ptr<AppStore>& store, const fs::path& tmp);
    // The schedule the command's result holds, as "name|months".
    std::string expected;
  };
  const Case cases[] = {
      {"load_state",
       [](const std::shared_ptr<AppStore>& store, const fs::path&) {
         const nlohmann::json state = nlohmann::json::parse(ok_value(store, "load_state"));
         return state["data"]["people"][0]["name"].get<std::string>() + "\n|" +
                std::to_string(state["months"].size()) + "\n";
       },
       "Before\n|2\n"},
      {"close backup at exit",
       [](const std::shared_ptr<AppStore>& store, const fs::path& tmp) {
         test::commands().on_run_event(store, RunEvent::Exit);
         return summary(tmp / "Dovanta" / "backup" / "dovanta-backup.sqlite");
       },
       "Before\n|2\n"},
      {"backup_to_folder",
       [](const std::shared_ptr<AppStore>& store, const fs::path& tmp) {
         const nlohmann::json info = nlohmann::json::parse(
             ok_value(store, "backup_to_folder", nlohmann::json{{"folder", (tmp / "usb").string()}}.dump()));
         return summary(info["path"].get<std::string>());
       },
       "Before\n|2\n"},
      {"restore_backup",
       [](const std::shared_ptr<AppStore>& store, const fs::path& tmp) {
         const fs::path chosen = test::make_database_file(tmp / "chosen.sqlite", dataset_named("Restored"));
         ok_value(store, "restore_backup", nlohmann::json{{"path", chosen.string()}}.dump());
         return summary(tmp / "Dovanta" / "rostavo.sqlite");
       },
       "Restored\n|0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    test::TempDir tmp;
    const std::shared_ptr<AppStore> store = setup_hook(tmp.path());
    const fs::path file = tmp.path() / "Dovanta" / "rostavo.sqlite";
    ok_value(store, "save_dataset_cmd", test::save_args(dataset_named("Before")));
    ok_value(store, "save_month_cmd", month_args("2026-01", "jan-open"));
    const fs::path copy = tmp.path() / "Dovanta" / "copy.part";
    fs::copy_file(file, copy);
    {
      Connection db = test::open_file(copy);
      ASSERT_TRUE(save_month(db.get(), SavedMonth{"2026-04", "apr-other", true, "{}"}).ok());
    }
    fs::rename(copy, file);
    EXPECT_EQ(c.run(store, tmp.path()), c.expected);
    if (std::string(c.command) != "restore_backup") {
      EXPECT_EQ(summary(file), "Before\n|2\n") << "the file at the path holds the open schedule and its own month";
    }
  }
}

}  // namespace
}  // namespace dv
