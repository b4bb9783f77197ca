// A whole session through the built test driver: the real start-up hook, the real dispatcher
// with one JSON line per call, and the real exit path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "command_test_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

// Runs dovanta-invoke on `documents` with `calls` as its input; gives its output lines.
std::vector<nlohmann::json> run_driver(const fs::path& documents, const std::vector<std::string>& calls,
                                       const fs::path& working_folder = fs::current_path()) {
  // The call and reply files sit beside the Documents folder, in the temporary folder, so the data
  // folder holds only what the driver itself writes.
  const fs::path input = documents.parent_path() / "calls.jsonl";
  const fs::path output = documents.parent_path() / "replies.jsonl";
  std::string text;
  for (const std::string& call : calls) text += call + "\n";
  dv::test::write_file(input, text);
  // The command first enters `working_folder`, so relative paths in the calls resolve there, then
  // feeds the calls file to the driver's input and sends its output to the replies file.
  const std::string command = "cd '" + working_folder.string() + "' && '" + DOVANTA_BINARY_DIR + "/dovanta-invoke' --documents '" + documents.string() +
                              "' < '" + input.string() + "' > '" + output.string() + "'";
  // std::system gives 0 only when the shell ran and the driver exited with status 0; otherwise the
  // failure is reported with the whole command.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<nlohmann::json> replies;
  std::istringstream lines(dv::test::read_file(output));
  // Each output line is parsed on its own, so a line that is not JSON throws out of the test
  // instead of being skipped.
  for (std::string line; std::getline(lines, line);) replies.push_back(nlohmann::json::parse(line));
  return replies;
}

// `args` goes in as raw JSON text while `cmd` is put between quotes unescaped; call("load_state")
// gives {"cmd":"load_state","args":{}}.
std::string call(const std::string& cmd, const std::string& args = "{}") {
  return R"({"cmd":")" + cmd + R"(","args":)" + args + "}";
}

// The lists of a dataset with each list's records as a sorted set of texts: equal when the same
// records came back, whatever the load order.
std::map<std::string, std::multiset<std::string>> records_of(const nlohmann::json& data) {
  std::map<std::string, std::multiset<std::string>> lists;
  // Members that are not arrays, such as settings, are left out and compared on their own by the
  // caller.
  for (const auto& [key, value] : data.items()) {
    if (!value.is_array()) continue;
    // A multiset keeps duplicates, so two equal records must both come back to compare equal.
    for (const auto& record : value) lists[key].insert(record.dump());
  }
  return lists;
}

TEST(InvokeDriver, AWholeSession) {
  dv::test::TempDir tmp;
  const fs::path documents = tmp.path() / "Documents";
  const std::string large = dv::test::fixture("large.json");
  const std::string month =
      R"({"month":"2026-03","builtAt":"2026-03-01T08:00:00.000Z","frozen":true,"built":{"month":"2026-03","entries":[]}})";

  // Seven calls in one session; "backup" is expected to be unknown to the dispatcher, and a PDF
  // with an empty path is expected to fail.
  const std::vector<nlohmann::json> first = run_driver(
      documents, {call("init_app"), call("load_state"), call("save_dataset_cmd", dv::test::save_args(large)),
                  call("save_month_cmd", "{\"saved\":" + month + "}"), call("load_state"), call("backup"),
                  call("save_schedule_pdf", R"({"path":"","paper":"letter"})")});
  // One reply per call, in call order, so replies are indexed by the position of their call.
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(first[0], nlohmann::json::parse(R"({"ok":true,"value":{"dataDir":)" +
                                            nlohmann::json((documents / "Dovanta").string()).dump() +
                                            R"(,"corrupt":false,"closeBackup":null,"error":null,"offerCloseBackup":false}})"));

  // This load runs before anything is saved, so it shows the defaults a new data folder starts
  // with.
  const nlohmann::json fresh = first[1]["value"];
  std::vector<std::string> presets;
  for (const auto& rotation : fresh["data"]["rotations"]) presets.push_back(rotation["name"]);
  EXPECT_EQ(presets, (std::vector<std::string>{"2-2-3 (Pitman)", "3 on / 4 off, 4 on / 3 off", "Week on / week off",
                                               "4-on-4-off", "Fixed weekdays (Mon\u2013Fri)"}));
  EXPECT_EQ(fresh["data"]["settings"], nlohmann::json::parse(
      R"({"titleFormat":"{Month} {YYYY}","subtitle":"Schedule","footerEnabled":true,"footerFormat":"Printed on {M/D/YYYY}",)"
      R"("openLabel":"Open {shift}","showMiniCalendars":false,"showPeopleBy":"id","paper":"letter","backupFolder":null,)"
      R"("lastOffpcBackupAt":null,"offpcReminderDays":14,"weekStart":"sunday","wizardDone":false})"));
  EXPECT_TRUE(fresh["data"]["people"].empty());
  EXPECT_EQ(fresh["months"], nlohmann::json::object());

  EXPECT_EQ(first[2], nlohmann::json::parse(R"({"ok":true,"value":null})"));
  EXPECT_EQ(first[3], nlohmann::json::parse(R"({"ok":true,"value":null})"));
  const nlohmann::json state = first[4]["value"];
  // Records are compared as sets because the load may return them in another order than the
  // fixture.
  EXPECT_TRUE(records_of(state["data"]) == records_of(nlohmann::json::parse(large)));
  EXPECT_EQ(state["data"]["settings"], nlohmann::json::parse(large)["settings"]);
  EXPECT_EQ(state["months"], nlohmann::json::parse("{\"2026-03\":" + month + "}"));
  EXPECT_EQ(first[5], nlohmann::json::parse(R"({"ok":false,"error":"Command backup not found"})"));
  EXPECT_FALSE(first[6]["ok"].get<bool>());

  // The exit wrote the close backup; the next session reports it and gives back the same text.
  const fs::path backup = documents / "Dovanta" / "backup" / "dovanta-backup.sqlite";
  EXPECT_EQ(dv::validate_backup_file(backup).value(), 2);
  // The second session saves back exactly what the first one loaded, so every load here must give
  // that same state.
  const std::vector<nlohmann::json> second = run_driver(
      documents, {call("init_app"), call("load_state"),
                  call("save_dataset_cmd", dv::test::save_args(state["data"].dump())), call("load_state")});
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[0]["value"]["closeBackup"]["path"], backup.string());
  EXPECT_TRUE(second[1]["value"] == state);
  EXPECT_TRUE(second[3]["value"] == state);
  // Comparing the dumped text also checks that key order and number formatting did not change.
  EXPECT_EQ(second[1]["value"].dump(), state.dump());
}

}  // namespace

namespace {

// Sessions that try to lose the last good state: a restore of a file whose saved month cannot be
// read, path arguments that would be cut or misread, and a data file that went bad between two
// sessions. The close backup keeps the last good state throughout and restores it.
TEST(InvokeDriver, TheLastGoodStateSurvivesUnloadableFilesAndOddPaths) {
  dv::test::TempDir tmp;
  const fs::path documents = tmp.path() / "Documents";
  const fs::path data = documents / "Dovanta";
  const fs::path backup = data / "backup" / "dovanta-backup.sqlite";
  const std::string small = dv::test::fixture("small.json");
  // The trailing newline matches the single-row text that query_file gives at the end.
  const std::string people_of_small = std::to_string(nlohmann::json::parse(small)["people"].size()) + "\n";
  // The stored month starts with '[' but ends with '}', so it cannot be parsed, while the SQL
  // statement itself runs.
  const std::string damage =
      "INSERT INTO settings (key, value) VALUES ('built_month:2026-03', "
      "'[\"month\":\"2026-03\",\"builtAt\":\"t\",\"frozen\":true,\"built\":{}}')";
  // The path goes through a JSON dump, so a NUL or any other special character reaches the driver
  // escaped and whole.
  const auto path_call = [](const char* cmd, const char* key, const std::string& path) {
    return call(cmd, std::string("{\"") + key + "\":" + nlohmann::json(path).dump() + "}");
  };
  // This first session saves the small team; its exit writes the close backup that is copied
  // below.
  ASSERT_TRUE(run_driver(documents, {call("save_dataset_cmd", dv::test::save_args(small))})[0]["ok"].get<bool>());

  const fs::path damaged = tmp.path() / "damaged.sqlite";
  fs::copy_file(backup, damaged);
  {
    dv::Connection db = dv::test::open_file(damaged);
    // The copy gets an unreadable month and loses every person, so restoring it must not replace
    // the good state.
    dv::test::exec_on(db.get(), (damage + "; DELETE FROM person").c_str());
  }
  // The working folder is the temporary folder, so the relative folder "file:usb" lands under it.
  const std::vector<nlohmann::json> second = run_driver(
      documents,
      {path_call("restore_backup", "path", damaged.string()), call("load_state"),
       path_call("restore_backup", "path", backup.string() + std::string(1, '\0') + "x"),
       path_call("restore_backup", "path", (data / "rostavo.sqlite").string()),
       path_call("backup_to_folder", "folder", "file:usb"),
       call("save_schedule_pdf", R"({"path":"\u3000\u00a0","paper":"letter"})"),
       call("save_schedule_pdf", "{\"path\":" + nlohmann::json((tmp.path() / "half").string() + std::string(1, '\0') + "/March.pdf").dump() +
                                     ",\"paper\":\"letter\"}")},
      tmp.path());
  ASSERT_EQ(second.size(), 7u);
  // The damaged file is refused with the parse error, and the next load still shows the small
  // team.
  EXPECT_EQ(second[0]["error"], "The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, etc.");
  ASSERT_TRUE(second[1]["ok"].get<bool>()) << second[1];
  EXPECT_EQ(second[1]["value"]["data"]["people"].size(), nlohmann::json::parse(small)["people"].size());
  // A path with a NUL is refused outright rather than cut at the NUL, which would name the real
  // backup.
  EXPECT_EQ(second[2]["error"], "That path contains a NUL character.");
  EXPECT_EQ(second[3]["error"], "That is the schedule file in use. Choose a backup file.");
  ASSERT_TRUE(second[4]["ok"].get<bool>()) << second[4];
  // "file:usb" is taken as a plain relative folder name; the reply's path is that folder joined
  // with the reply's file name.
  EXPECT_EQ(second[4]["value"]["path"], (tmp.path() / "file:usb" / second[4]["value"]["name"].get<std::string>()).string());
  // A name made only of an ideographic space and a no-break space counts as no name.
  EXPECT_EQ(second[5]["error"], "Choose a file name.");
  EXPECT_EQ(second[6]["error"], "That path contains a NUL character.");
  // Nothing is made from the part of the path before the NUL.
  EXPECT_FALSE(fs::exists(tmp.path() / "half"));
  EXPECT_EQ(dv::test::query_file(backup, "SELECT count(*) FROM person"), people_of_small);

  // The data file itself goes bad between two sessions in a way its checks at start miss.
  {
    dv::Connection db = dv::test::open_file(data / "rostavo.sqlite");
    dv::test::exec_on(db.get(), damage.c_str());
  }
  // The backup's text is kept so the check below can show that a failed close backup leaves it
  // byte for byte.
  const std::string good = dv::test::read_file(backup);
  const std::vector<nlohmann::json> third = run_driver(documents, {call("load_state")});
  EXPECT_FALSE(third[0]["ok"].get<bool>());
  EXPECT_EQ(dv::test::read_file(backup), good);
  const std::string log = dv::test::read_file(data / "logs" / "rostavo.log");
  // The log's last line records why the close backup was not written.
  EXPECT_TRUE(log.ends_with(" close backup failed: The JSON document has an improper structure: missing or superfluous "
                            "commas, braces, missing keys, etc.\n")) << log;

  // Restoring the untouched close backup brings the small team back.
  const std::vector<nlohmann::json> fourth =
      run_driver(documents, {path_call("restore_backup", "path", backup.string()), call("load_state")});
  EXPECT_EQ(fourth[0], nlohmann::json::parse(R"({"ok":true,"value":null})"));
  ASSERT_TRUE(fourth[1]["ok"].get<bool>()) << fourth[1];
  EXPECT_EQ(fourth[1]["value"]["data"]["people"].size(), nlohmann::json::parse(small)["people"].size());
}

}  // namespace
