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
std::vector<nlohmann::json> run_driver(const fs::path& documents, const std::vector<std::string>& calls) {
  const fs::path input = documents.parent_path() / "calls.jsonl";
  const fs::path output = documents.parent_path() / "replies.jsonl";
  std::string text;
  for (const std::string& call : calls) text += call + "\n";
  dv::test::write_file(input, text);
  const std::string command = std::string("'") + DOVANTA_BINARY_DIR + "/dovanta-invoke' --documents '" + documents.string() +
                              "' < '" + input.string() + "' > '" + output.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<nlohmann::json> replies;
  std::istringstream lines(dv::test::read_file(output));
  for (std::string line; std::getline(lines, line);) replies.push_back(nlohmann::json::parse(line));
  return replies;
}

std::string call(const std::string& cmd, const std::string& args = "{}") {
  return R"({"cmd":")" + cmd + R"(","args":)" + args + "}";
}

// The lists of a dataset with each list's records as a sorted set of texts: equal when the same
// records came back, whatever the load order.
std::map<std::string, std::multiset<std::string>> records_of(const nlohmann::json& data) {
  std::map<std::string, std::multiset<std::string>> lists;
  for (const auto& [key, value] : data.items()) {
    if (!value.is_array()) continue;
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

  const std::vector<nlohmann::json> first = run_driver(
      documents, {call("init_app"), call("load_state"), call("save_dataset_cmd", dv::test::save_args(large)),
                  call("save_month_cmd", "{\"saved\":" + month + "}"), call("load_state"), call("backup"),
                  call("save_schedule_pdf", R"({"path":"","paper":"letter"})")});
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(first[0], nlohmann::json::parse(R"({"ok":true,"value":{"dataDir":)" +
                                            nlohmann::json((documents / "Dovanta").string()).dump() +
                                            R"(,"corrupt":false,"closeBackup":null,"error":null}})"));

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
  EXPECT_TRUE(records_of(state["data"]) == records_of(nlohmann::json::parse(large)));
  EXPECT_EQ(state["data"]["settings"], nlohmann::json::parse(large)["settings"]);
  EXPECT_EQ(state["months"], nlohmann::json::parse("{\"2026-03\":" + month + "}"));
  EXPECT_EQ(first[5], nlohmann::json::parse(R"({"ok":false,"error":"Command backup not found"})"));
  EXPECT_FALSE(first[6]["ok"].get<bool>());

  // The exit wrote the close backup; the next session reports it and gives back the same text.
  const fs::path backup = documents / "Dovanta" / "backup" / "dovanta-backup.sqlite";
  EXPECT_EQ(dv::validate_backup_file(backup).value(), 2);
  const std::vector<nlohmann::json> second = run_driver(
      documents, {call("init_app"), call("load_state"),
                  call("save_dataset_cmd", dv::test::save_args(state["data"].dump())), call("load_state")});
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[0]["value"]["closeBackup"]["path"], backup.string());
  EXPECT_TRUE(second[1]["value"] == state);
  EXPECT_TRUE(second[3]["value"] == state);
  EXPECT_EQ(second[1]["value"].dump(), state.dump());
}

}  // namespace
