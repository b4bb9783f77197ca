// The bridge's wire form: which requests the host accepts, how replies are encoded, which pages
// may call, and how plugin command names split.
#include <gtest/gtest.h>

#include "shell/policy/bridge_protocol.hpp"

namespace {

using dv::shell::HeldPieces;
using dv::shell::join_parts;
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

TEST(BridgeReply, SuccessJsonGoesInAsciiWithTheSameValues) {
  struct Case {
    const char* json;
    const char* sent;
  };
  const Case cases[] = {
      {"{\"name\":\"Zo\xC3\xAB\"}", "1{\"name\":\"Zo\\u00eb\"}"},              // two bytes
      {"\"Day \xE2\x80\x93 night\"", "1\"Day \\u2013 night\""},                  // three bytes
      {"\"\xF0\x9F\x98\x80\"", "1\"\\ud83d\\ude00\""},                           // beyond U+FFFF: a pair
      {"\"\xEF\xBF\xBF\xC2\x80\"", "1\"\\uffff\\u0080\""},                      // the ends of the ranges
      {"\"a\\u00e9\"", "1\"a\\u00e9\""},                                          // escapes already there stay
      // Bytes that are not UTF-8 (a stray byte, a cut sequence, an overlong form, a surrogate)
      // pass as they are.
      {"\"\xFF\"", "1\"\xFF\""},
      {"\"\xC3\"", "1\"\xC3\""},
      {"\"\xC0\xAF\"", "1\"\xC0\xAF\""},
      {"\"\xED\xA0\x80\"", "1\"\xED\xA0\x80\""},
  };
  for (const auto& c : cases) EXPECT_EQ(dv::shell::encode_reply_payload({true, c.json}), c.sent) << c.json;
  // A refusal is plain text and goes as it is.
  EXPECT_EQ(dv::shell::encode_reply_payload({false, "Zo\xC3\xAB"}), "0Zo\xC3\xAB");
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

namespace {

// Arguments sent in parts: pieces defined once are named again by later calls; the host keeps
// exactly the pieces of the last call.
TEST(BridgeParts, JoinsTextsAndPiecesAndKeepsOnlyTheLastCallsPieces) {
  HeldPieces held;
  const std::string people(300, 'p');
  const std::string shifts(300, 's');
  auto first = join_parts("t0,d1=1,t2,d2=3,t4", {"{\"people\":", people, ",\"shifts\":", shifts, "}"}, held);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(*first, "{\"people\":" + people + ",\"shifts\":" + shifts + "}");
  EXPECT_EQ(held.size(), 2u);

  // The next call names piece 1 twice and replaces piece 2 with piece 3; piece 2 is let go.
  const std::string other(300, 'o');
  auto second = join_parts("t0,r1,t1,r1,t1,d3=2,t3", {"[", ",", other, "]"}, held);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(*second, "[" + people + "," + people + "," + other + "]");
  EXPECT_EQ(held.size(), 2u);
  EXPECT_EQ(held.count(2), 0u);
  EXPECT_EQ(held.at(3), other);

  // A call without pieces keeps none.
  auto plain = join_parts("t0", {"{}"}, held);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, "{}");
  EXPECT_TRUE(held.empty());
  auto empty = join_parts("", {}, held);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
}

TEST(BridgeParts, RefusesAPlanItCannotFollowAndThenHoldsNothing) {
  const char* plans[] = {
      "r9",        // a piece never defined
      "t5",        // a text that was not sent
      "d2=7",      // nor here
      "d1=0,d1=0", // one piece defined twice
      "t0,,t0",    // an empty step
      "x0",        "t",  "d1", "d1=", "d=0", "t0x", "r1=0", "t-1", "t99999999999999999999",
  };
  for (const char* plan : plans) {
    HeldPieces held{{1, "kept"}};
    auto joined = join_parts(plan, {"{}"}, held);
    EXPECT_FALSE(joined.ok()) << plan;
    if (!joined.ok()) {
      EXPECT_NE(joined.error().find("could not be joined"), std::string::npos) << joined.error();
    }
    EXPECT_TRUE(held.empty()) << plan;
  }
}

}  // namespace
