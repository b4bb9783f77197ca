// The command bridge through the real dispatcher with JSON text: names, argument rejections,
// the refusals while a restore is needed or the database lock is poisoned, and the replies.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "app/legacy_move.hpp"
#include "command_test_support.hpp"
#include "repo/json_value.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using dv::test::fixture;
using dv::test::invoke;
using dv::test::ok_value;
using dv::test::rejection;
using dv::test::save_args;

namespace {

// A saved month as JSON text, with the month key, build time, frozen flag and one built entry. It
// is passed as the "saved" argument of save_month_cmd and serves as a template that other tests
// edit.
constexpr const char* kMonth =
    R"({"month":"2024-12","builtAt":"2024-05-03T14:07:09.120Z","frozen":true,)"
    R"("built":{"month":"2024-12","entries":[{"date":"2024-12-02","shiftId":1,"personId":1,"status":"filled","source":"rotation"}]}})";

// Each test gets its own temporary folder and a store set up there by setup_hook, so no two tests
// share a file.
class CommandBridge : public ::testing::Test {
 protected:
  dv::test::TempDir tmp;
  std::shared_ptr<dv::AppStore> store = dv::setup_hook(tmp.path());

  // Returns the "months" member of load_state's reply as compact JSON text, so a whole month map
  // can be compared as one string.
  std::string months_of_load() {
    const nlohmann::json reply = nlohmann::json::parse(ok_value(store, "load_state"));
    return reply.at("months").dump();
  }
};

// Command names must match exactly: a change of case, a trailing space, a prefix or a suffix each
// misses. An unknown name yields no reply at all, not a rejection.
TEST_F(CommandBridge, UnknownNamesAreNotHandled) {
  for (const char* name : {"backup", "Init_app", "init_app ", "init_ap", "", "save_schedule_pdf2", "LOAD_STATE"}) {
    EXPECT_FALSE(invoke(store, name).has_value()) << name;
  }
}

// Each bad argument set is rejected with a text that names the offending key. The final load shows
// no people and the wizard not done, so no rejected call wrote anything.
TEST_F(CommandBridge, ArgumentRejectionsNameTheKeyAndWriteNothing) {
  const std::string small = fixture("small.json");
  std::string no_settings = small;
  // Replaces everything from the "settings" key to the end with a closing brace, which leaves a
  // dataset without its settings field.
  no_settings.replace(no_settings.find(",\"settings\":"), std::string::npos, "}");
  struct Case {
    const char* command;
    std::string args;
    std::string text;
  };
  // Each case gives the command, its argument text and the exact rejection, in the form "invalid
  // args `key` for command `name`: reason".
  const Case cases[] = {
      {"save_dataset_cmd", R"({"data":)" + small + R"(,"clearMonths":false})",
       "invalid args `skipBackup` for command `save_dataset_cmd`: command save_dataset_cmd missing required key skipBackup"},
      {"save_dataset_cmd", R"({"data":)" + small + R"(,"clearMonths":"true","skipBackup":false})",
       "invalid args `clearMonths` for command `save_dataset_cmd`: invalid type: string \"true\", expected a boolean"},
      {"save_dataset_cmd", R"({"data":)" + no_settings + R"(,"clearMonths":false,"skipBackup":false})",
       "invalid args `data` for command `save_dataset_cmd`: missing field `settings`"},
      // the first argument in table order decides
      {"save_dataset_cmd", R"({"skipBackup":1})",
       "invalid args `data` for command `save_dataset_cmd`: command save_dataset_cmd missing required key data"},
      {"save_dataset_cmd", R"({"data":"x","clearMonths":false,"skipBackup":false})",
       "invalid args `data` for command `save_dataset_cmd`: invalid type: string \"x\", expected struct Dataset"},
      {"save_month_cmd", R"({"saved":5})",
       "invalid args `saved` for command `save_month_cmd`: invalid type: integer `5`, expected struct SavedMonth"},
      {"save_month_cmd", R"({"saved":{"month":"2024-12","frozen":true,"built":{}}})",
       "invalid args `saved` for command `save_month_cmd`: missing field `builtAt`"},
      {"backup_to_folder", R"({"folder":null})",
       "invalid args `folder` for command `backup_to_folder`: invalid type: null, expected a string"},
      {"restore_backup", R"({"file":"/x"})",
       "invalid args `path` for command `restore_backup`: command restore_backup missing required key path"},
  };
  // substr(0, 60) keeps failure output short, since some argument texts carry the whole fixture.
  for (const Case& c : cases) {
    EXPECT_EQ(rejection(store, c.command, c.args), c.text) << c.args.substr(0, 60);
  }
  const nlohmann::json loaded = nlohmann::json::parse(ok_value(store, "load_state"));
  EXPECT_TRUE(loaded["data"]["people"].empty());
  EXPECT_FALSE(loaded["data"]["settings"]["wizardDone"].get<bool>());
}

// Every command reads its arguments as JSON first, those that take none included: arguments that
// are not one JSON object are refused with the invalid-args text and the body does not run.
TEST_F(CommandBridge, ArgumentsThatAreNotAJsonObjectAreRefusedByEveryCommand) {
  const struct {
    const char* command;
    const char* first_key;  // none for a command without arguments
  } commands[] = {
      {"init_app", nullptr},         {"load_state", nullptr},        {"list_backups", nullptr},
      {"save_dataset_cmd", "data"},  {"save_month_cmd", "saved"},    {"backup_to_folder", "folder"},
      {"restore_backup", "path"},    {"save_schedule_pdf", "path"},
  };
  // Five texts that are not one JSON object: an unfinished object, an object followed by extra
  // text, an array, a number and a string. Each one is tried on every command.
  for (const char* args : {R"({"a":)", R"({"a":1} x)", "[1]", "5", "\"text\""}) {
    for (const auto& c : commands) {
      const std::string text = rejection(store, c.command, args);
      // For commands without arguments the whole text is fixed and names no key. For the others
      // only the prefix naming the first key is fixed, because the reason after it may vary.
      if (c.first_key == nullptr) {
        EXPECT_EQ(text, "invalid args for command `" + std::string(c.command) + "`: the arguments are not a JSON object")
            << args;
      } else {
        const std::string form = "invalid args `" + std::string(c.first_key) + "` for command `" + c.command + "`: ";
        EXPECT_EQ(text.substr(0, form.size()), form) << args;
      }
    }
  }
  EXPECT_EQ(ok_value(store, "init_app", ""), ok_value(store, "init_app", "{}")) << "no text at all is no arguments";
  EXPECT_EQ(ok_value(store, "list_backups", R"({"unknown":1})"), "[]") << "keys a command does not read are ignored";
}

// A dataset may also arrive as a JSON array of its field values in field order. ordered_json keeps
// the fixture's key order so the array follows that order, and the loaded data must equal the
// object form.
TEST_F(CommandBridge, ADatasetInArrayFormIsAccepted) {
  const nlohmann::ordered_json object = nlohmann::ordered_json::parse(fixture("small.json"));
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& [key, value] : object.items()) array.push_back(value);
  // The fixture has eleven top-level fields, so this count stops the test if the fixture changes
  // shape.
  ASSERT_EQ(array.size(), 11u);
  EXPECT_EQ(ok_value(store, "save_dataset_cmd", save_args(array.dump())), "null");
  const nlohmann::json loaded = nlohmann::json::parse(ok_value(store, "load_state"));
  EXPECT_EQ(loaded["data"], nlohmann::json::parse(fixture("small.json")));
}

// On a fresh folder, init_app replies with exactly these keys in this order: the data folder
// (escaped through append_json_text), no corruption, no close backup, no error and no offer.
// list_backups returns an empty list.
TEST_F(CommandBridge, InitAppOnANormalStart) {
  std::string data_dir;
  dv::append_json_text(data_dir, (tmp.path() / "Dovanta").string());
  EXPECT_EQ(ok_value(store, "init_app"),
            "{\"dataDir\":" + data_dir + ",\"corrupt\":false,\"closeBackup\":null,\"error\":null,\"offerCloseBackup\":false}");
  EXPECT_EQ(ok_value(store, "list_backups"), "[]");
}

// The store starts marked corrupt, yet the close backup from an earlier run is still reported with
// its name, path and minute-precision time, and it is listed. load_state is refused with the same
// error text that init_app shows.
TEST(CommandBridgeFallback, InitAppOnAFallbackStartStillReportsTheCloseBackup) {
  dv::test::TempDir tmp;
  const fs::path data = tmp.path() / "Dovanta";
  // A data file that SQLite cannot open stands in memory; the close backup of an earlier run stays.
  fs::create_directories(data / "rostavo.sqlite");
  dv::test::write_file(data / "backup" / "dovanta-backup.sqlite", "earlier");
  const auto store = dv::setup_hook(tmp.path());
  const nlohmann::json init = nlohmann::json::parse(ok_value(store, "init_app"));
  EXPECT_TRUE(init["corrupt"].get<bool>());
  // rfind with position 0 checks that the error text starts with the given prefix.
  EXPECT_EQ(init["error"].get<std::string>().rfind("Could not open the schedule file: ", 0), 0u) << init;
  EXPECT_EQ(init["closeBackup"]["name"], "dovanta-backup.sqlite");
  EXPECT_EQ(init["closeBackup"]["path"], (data / "backup" / "dovanta-backup.sqlite").string());
  EXPECT_TRUE(std::regex_match(init["closeBackup"]["modifiedAt"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)")));
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "list_backups")).size(), 1u);
  EXPECT_EQ(rejection(store, "load_state"), init["error"].get<std::string>());
}

// A file that is not a database at the legacy location makes the move fail. The store then starts
// with kCopyNotVerified as its error and no close backup, and both save commands are refused.
TEST(CommandBridgeFallback, ALegacyMoveThatFailsStartsInMemoryWithItsMessage) {
  dv::test::TempDir tmp;
  dv::test::write_file(tmp.path() / "Quenwick Rostavo" / "rostavo.sqlite", "not a database");
  const auto store = dv::setup_hook(tmp.path());
  const nlohmann::json init = nlohmann::json::parse(ok_value(store, "init_app"));
  EXPECT_TRUE(init["corrupt"].get<bool>());
  EXPECT_EQ(init["error"], std::string(dv::kCopyNotVerified));
  EXPECT_TRUE(init["closeBackup"].is_null());
  EXPECT_EQ(rejection(store, "load_state"), std::string(dv::kCopyNotVerified));
  EXPECT_EQ(rejection(store, "save_dataset_cmd", save_args(fixture("small.json"))),
            "Restore the schedule before saving.");
  EXPECT_EQ(rejection(store, "save_month_cmd", std::string("{\"saved\":") + kMonth + "}"),
            "Restore the schedule before saving.");
}

// A state that needs a restore, over a real file, with or without a start-up message, and with
// either of the two small locks poisoned.
TEST(CommandBridgeRefusals, WhileARestoreIsNeeded) {
  // Each case gives the open error handed to the store, the needs-restore flag, which small lock
  // to poison, and the text load_state must then return.
  struct Case {
    const char* name;
    std::optional<std::string> message;
    bool needs_restore;
    bool poison_flag;
    bool poison_message;
    const char* load_text;
  };
  // With a message, load_state shows that message; without one, or with its lock poisoned, it
  // shows a fixed text. With the flag lock poisoned, the flag counts as set even though it was
  // given as false.
  const Case cases[] = {
      {"message set", "The schedule file failed its integrity check.", true, false, false,
       "The schedule file failed its integrity check."},
      {"no message", std::nullopt, true, false, false, "The schedule file needs to be restored."},
      {"message lock poisoned", "hidden", true, false, true, "The schedule file needs to be restored."},
      {"flag lock poisoned", "The flag reads as set.", false, true, false, "The flag reads as set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dv::test::TempDir tmp;
    dv::Result<dv::Connection> db = dv::open_connection((tmp.path() / "rostavo.sqlite").string(), dv::kReadWriteFlags);
    ASSERT_TRUE(db.ok());
    // The store is built directly over an empty database file, not through setup_hook, so the
    // restore state is exactly what the case gives.
    const auto store = std::make_shared<dv::AppStore>(tmp.path(), std::move(*db), c.message, c.needs_restore);
    if (c.poison_flag) store->needs_restore.poison();
    if (c.poison_message) store->open_error.poison();
    EXPECT_EQ(rejection(store, "load_state"), c.load_text);
    EXPECT_EQ(rejection(store, "save_dataset_cmd", save_args(fixture("small.json"))),
              "Restore the schedule before saving.");
    EXPECT_EQ(rejection(store, "save_month_cmd", std::string("{\"saved\":") + kMonth + "}"),
              "Restore the schedule before saving.");
    EXPECT_EQ(rejection(store, "backup_to_folder", R"({"folder":")" + (tmp.path() / "copies").string() + "\"}"),
              "Restore the schedule before copying it.");
    // init_app still answers and reports corrupt, and list_backups still answers with an empty
    // list.
    const nlohmann::json init = nlohmann::json::parse(ok_value(store, "init_app"));
    EXPECT_TRUE(init["corrupt"].get<bool>());
    EXPECT_EQ(ok_value(store, "list_backups"), "[]");
    // nothing was written: the file still has no tables
    EXPECT_EQ(dv::test::query_file(tmp.path() / "rostavo.sqlite", "SELECT count(*) FROM sqlite_master"), "0\n");
  }
}

// After a save, and a copy taken while the lock was sound, poisoning the lock makes each command
// that takes it return the same text. init_app still answers and reports no corruption.
TEST_F(CommandBridge, APoisonedDatabaseLockRefusesEveryCommandThatNeedsIt) {
  ok_value(store, "save_dataset_cmd", save_args(fixture("small.json")));
  const fs::path file = tmp.path() / "copy.sqlite";
  {
    auto db = store->db.lock();
    // The copy is made before the lock is poisoned, so restore_backup gets a real file and its
    // refusal can only come from the lock.
    ASSERT_TRUE(dv::vacuum_into(db->get(), file).ok());
  }
  store->db.poison();
  const std::string poisoned = "Database lock was poisoned.";
  EXPECT_EQ(rejection(store, "load_state"), poisoned);
  EXPECT_EQ(rejection(store, "save_dataset_cmd", save_args(fixture("small.json"))), poisoned);
  EXPECT_EQ(rejection(store, "save_month_cmd", std::string("{\"saved\":") + kMonth + "}"), poisoned);
  EXPECT_EQ(rejection(store, "backup_to_folder", R"({"folder":")" + (tmp.path() / "c").string() + "\"}"), poisoned);
  EXPECT_EQ(rejection(store, "restore_backup", R"({"path":")" + file.string() + "\"}"), poisoned);
  EXPECT_TRUE(dv::test::names_in(tmp.path() / "c").empty()) << "the folder is made first, but no copy";
  // restore_backup refuses before any rollback copy of the current file is written.
  EXPECT_FALSE(fs::exists(tmp.path() / "Dovanta" / ".restore-rollback.sqlite"));
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["corrupt"], false);
}

// skipBackup, whether true or false, leaves the backup folder empty. clearMonths set to false
// keeps saved months; set to true, it empties the month map.
TEST_F(CommandBridge, SkipBackupHasNoEffectAndClearMonthsEmptiesTheMonths) {
  const std::string small = fixture("small.json");
  const fs::path backups = tmp.path() / "Dovanta" / "backup";
  for (const char* skip : {"true", "false"}) {
    ok_value(store, "save_dataset_cmd", "{\"data\":" + small + ",\"clearMonths\":false,\"skipBackup\":" + skip + "}");
    EXPECT_TRUE(dv::test::names_in(backups).empty()) << skip;
  }
  ok_value(store, "save_month_cmd", std::string("{\"saved\":") + kMonth + "}");
  // The map is keyed by month, here only "2024-12", and its value is the saved month exactly as
  // given.
  EXPECT_EQ(months_of_load(), "{\"2024-12\":" + nlohmann::json::parse(kMonth).dump() + "}");
  ok_value(store, "save_dataset_cmd", save_args(small, /*clear_months=*/false));
  EXPECT_NE(months_of_load(), "{}");
  ok_value(store, "save_dataset_cmd", save_args(small, /*clear_months=*/true));
  EXPECT_EQ(months_of_load(), "{}");
}

// The months are saved out of order, and the reply text must list 2024-02, 2024-11 and 2025-01 in
// that order, judged by where each key first appears.
TEST_F(CommandBridge, LoadStateGivesMonthsInAscendingOrder) {
  ok_value(store, "save_dataset_cmd", save_args(fixture("small.json")));
  for (const char* month : {"2025-01", "2024-02", "2024-11"}) {
    nlohmann::json saved = nlohmann::json::parse(kMonth);
    saved["month"] = month;
    saved["built"]["entries"] = nlohmann::json::array();
    ok_value(store, "save_month_cmd", "{\"saved\":" + saved.dump() + "}");
  }
  const std::string reply = ok_value(store, "load_state");
  const std::size_t a = reply.find("\"2024-02\":"), b = reply.find("\"2024-11\":"), c = reply.find("\"2025-01\":");
  // Checking only c against npos is enough: if a or b were npos, one of the two comparisons below
  // would fail.
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // The reply must begin with the data object and its people array, which puts the months after
  // the data.
  EXPECT_EQ(reply.rfind("{\"data\":{\"people\":", 0), 0u);
}

// A settings row keyed with the built_month prefix is read as a saved month. If its month field is
// a number, load_state fails with the parse reason, while init_app still reports no corruption.
TEST_F(CommandBridge, AnUnreadableSavedMonthFailsTheLoadButNotInitApp) {
  ok_value(store, "save_dataset_cmd", save_args(fixture("small.json")));
  ok_value(store, "save_month_cmd", std::string("{\"saved\":") + kMonth + "}");
  {
    auto db = store->db.lock();
    dv::test::exec_on(db->get(), "INSERT INTO settings (key, value) VALUES ('built_month:2025-01', '{\"month\":1}')");
  }
  EXPECT_EQ(rejection(store, "load_state"), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["corrupt"], false);
}

// A copy of the first person with a new id but otherwise equal fields breaks a UNIQUE constraint.
// The SQLite text comes back as the rejection, and the earlier save stays whole.
TEST_F(CommandBridge, AStoreRefusalIsPassedOnAndLeavesTheDataWhole) {
  const std::string small = fixture("small.json");
  ok_value(store, "save_dataset_cmd", save_args(small));
  nlohmann::ordered_json twice = nlohmann::ordered_json::parse(small);
  twice["people"].push_back(twice["people"][0]);
  twice["people"].back()["id"] = 99;  // same badge as the first person
  EXPECT_EQ(rejection(store, "save_dataset_cmd", save_args(twice.dump())).rfind("UNIQUE constraint failed", 0), 0u);
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "load_state"))["data"], nlohmann::json::parse(small));
}

// With an empty path the command fails, but invoke still returns a reply carrying a non-empty
// error text.
TEST_F(CommandBridge, ThePdfCommandRepliesFromAnotherThread) {
  const std::optional<dv::Reply> reply = invoke(store, "save_schedule_pdf", R"({"path":"","paper":"letter"})");
  ASSERT_TRUE(reply.has_value());
  EXPECT_FALSE(reply->ok);
  EXPECT_FALSE(reply->text.empty());
}

}  // namespace

namespace {

// A Documents folder whose name is not valid UTF-8: every text that shows a path carries U+FFFD
// in place of the bad byte, in replies and in rejections alike.
TEST(CommandBridgeTexts, PathsThatAreNotUnicodeReachThePageAsValidText) {
  dv::test::TempDir tmp;
  // A lone 0xFF byte is not valid UTF-8, so the folder name cannot be shown as it is.
  const fs::path documents = tmp.path() / "docs\xff";
  const auto store = dv::setup_hook(documents);
  // The shown path has the replacement character's UTF-8 bytes where 0xFF was, followed by the
  // data folder name.
  const std::string shown = tmp.path().string() + "/docs\xEF\xBF\xBD/Dovanta";
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "init_app"))["dataDir"], shown);
  // The exit writes a close backup, which gives list_backups a path to show.
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  EXPECT_EQ(nlohmann::json::parse(ok_value(store, "list_backups"))[0]["path"], shown + "/backup/dovanta-backup.sqlite");

  // A folder at the rollback file's name makes restore_backup refuse with "backup already exists",
  // and its path is converted the same way.
  fs::create_directories(documents / "Dovanta" / ".restore-rollback.sqlite" / "kept");
  fs::copy_file(documents / "Dovanta" / "backup" / "dovanta-backup.sqlite", tmp.path() / "copy.sqlite");
  EXPECT_EQ(rejection(store, "restore_backup", R"({"path":)" + nlohmann::json((tmp.path() / "copy.sqlite").string()).dump() + "}"),
            "backup already exists: " + shown + "/.restore-rollback.sqlite");
  EXPECT_TRUE(fs::exists(documents / "Dovanta" / ".restore-rollback.sqlite" / "kept")) << "what was there is not ours to delete";
}

}  // namespace
