// The bridge's wire form: which requests the host accepts, how replies are encoded, which pages
// may call, and how plugin command names split.
#include <gtest/gtest.h>

#include "shell/policy/bridge_protocol.hpp"

namespace {

using dv::shell::parse_bridge_request;

TEST(BridgeRequest, AcceptsObjectArgumentsAndTreatsEmptyAsNone) {
  struct Case {
    const char* command;
    const char* args;
    const char* expected_args;
  };
  const Case cases[] = {
      {"init_app", "", "{}"},
      {"init_app", "  \n", "{}"},
      {"init_app", "{}", "{}"},
      {"save_dataset_cmd", R"( {"data":{"people":[]},"clearMonths":false})",
       R"( {"data":{"people":[]},"clearMonths":false})"},
      {"plugin:dialog|message", R"({"message":"Ünïcödé — ✓"})", R"({"message":"Ünïcödé — ✓"})"},
  };
  for (const auto& c : cases) {
    const auto request = parse_bridge_request(c.command, c.args);
    ASSERT_TRUE(request.ok()) << c.command << " " << c.args;
    EXPECT_EQ(request->command, c.command);
    EXPECT_EQ(request->args_json, c.expected_args);
  }
}

TEST(BridgeRequest, RefusesMissingNamesAndArgumentsThatAreNotAnObject) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "{}"},           {"init_app", "[]"},   {"init_app", "null"},      {"init_app", "1"},
      {"init_app", "\"\""}, {"init_app", "x{}"}, {"init_app", " [{\"a\":1}]"},
  };
  for (const auto& [command, args] : cases) {
    const auto request = parse_bridge_request(command, args);
    EXPECT_FALSE(request.ok()) << "'" << command << "' " << args;
    if (!request.ok()) {
      EXPECT_FALSE(request.error().empty());
    }
  }
}

TEST(BridgeRequest, LeavesTheFullParseToTheReceiver) {
  // Text with an object's shape passes unchanged; the dispatcher or the plugin router parses it
  // and rejects bad JSON in its own words.
  for (const char* args : {"{", "{\"a\":}", "{'a':1}"}) {
    const auto request = parse_bridge_request("save_month_cmd", args);
    ASSERT_TRUE(request.ok()) << args;
    EXPECT_EQ(request->args_json, args);
  }
}

TEST(BridgeReply, SuccessCarriesJsonAndRejectionCarriesPlainText) {
  EXPECT_EQ(dv::shell::encode_reply_payload({true, "null"}), "1null");
  EXPECT_EQ(dv::shell::encode_reply_payload({true, R"({"a":[1,2]})"}), R"(1{"a":[1,2]})");
  EXPECT_EQ(dv::shell::encode_reply_payload({false, "Restore the schedule before saving."}),
            "0Restore the schedule before saving.");
  // A rejection text that looks like JSON or starts with the success mark stays text.
  EXPECT_EQ(dv::shell::encode_reply_payload({false, "1\"quoted\""}), "01\"quoted\"");
  EXPECT_EQ(dv::shell::encode_reply_payload({false, ""}), "0");
}

TEST(BridgeReply, UnknownCommandText) {
  EXPECT_EQ(dv::shell::unknown_command_text("backup"), "Command backup not found");
  EXPECT_EQ(dv::shell::unknown_command_text("plugin:http|fetch_send"), "Command plugin:http|fetch_send not found");
}

TEST(BridgeOrigin, OnlyOurOwnPageMayCall) {
  const std::pair<const char*, bool> cases[] = {
      {"dovanta://localhost/index.html", true},
      {"dovanta://localhost/index.html#/print/03", true},
      {"dovanta://localhost/", true},
      {"dovanta://localhost", false},
      {"dovanta://localhost.evil.test/index.html", false},
      {"dovanta://localhostx/index.html", false},
      {"dovanta://evil/localhost/index.html", false},
      {"https://localhost/index.html", false},
      {"about:blank", false},
      {"data:text/html,dovanta://localhost/", false},
      {"", false},
  };
  for (const auto& [uri, own] : cases) EXPECT_EQ(dv::shell::is_own_page(uri), own) << uri;
}

TEST(BridgePluginCommand, SplitsPluginAndCommand) {
  const auto dialog = dv::shell::split_plugin_command("plugin:dialog|message");
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->plugin, "dialog");
  EXPECT_EQ(dialog->command, "message");

  const auto nested = dv::shell::split_plugin_command("plugin:http|fetch|x");
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(nested->plugin, "http");
  EXPECT_EQ(nested->command, "fetch|x");

  for (const char* name : {"init_app", "plugin:", "plugin:dialog", "plugin:|message", "plugin:dialog|", "Plugin:dialog|open",
                           " plugin:dialog|open", "backup"}) {
    EXPECT_FALSE(dv::shell::split_plugin_command(name).has_value()) << name;
  }
}

}  // namespace
