// Plugin calls through the router with the real capability and permission check: what reaches
// a plugin, and what is refused before it.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/worker_pool.hpp"
#include "config/app_config.hpp"
#include "shell/policy/plugin_router.hpp"

namespace {

using dv::Reply;
using dv::RunsOn;
using dv::shell::Plugin;
using dv::shell::PluginRouter;

// Calls use this granted origin unless a case passes another one.
const std::string kOrigin = "dovanta://localhost";

// Recorder collects each handler call and the single reply. Both the rows and the responder
// capture this, so the Recorder has to outlive the router that holds them.
struct Recorder {
  std::vector<std::string> calls;  // "<key> <args>"
  std::optional<Reply> reply;

  // A row that runs where the call arrives and answers at once.
  dv::shell::PluginCommandEntry row(std::string_view name) { return {name, RunsOn::MainThread, handler(std::string(name))}; }

  // The handler records its key with the arguments and answers a fixed JSON string at once, on
  // whichever thread invokes it.
  dv::shell::PluginHandler handler(std::string key) {
    return [this, key](const std::string& args, const dv::Responder& respond) {
      calls.push_back(key + " " + args);
      respond({true, "\"answered\""});
    };
  }
  // A second reply fails the test, so each dispatch must settle exactly once. Because the lambda
  // returns void, the ASSERT returns from it only.
  dv::Responder responder() {
    return [this](Reply r) {
      ASSERT_FALSE(reply.has_value()) << "replied twice";
      reply = std::move(r);
    };
  }
};

class PluginRouterTest : public ::testing::Test {
 protected:
  // The router gets the capability, the window label "main" and the pool. Only the commands the
  // tests reach are added as rows.
  PluginRouterTest() : router(dv::config::main_capability(), "main", pool) {
    router.add(Plugin{"dialog", "", {rec.row("message"), rec.row("save")}});
    router.add(Plugin{"http", "", {rec.row("fetch")}});
    router.add(Plugin{"opener", "", {rec.row("open_url")}});
  }

  Reply call(std::string_view key, const std::string& args, std::string_view origin = kOrigin) {
    rec.reply.reset();
    // Main-thread rows answer before dispatch returns, which is why rec.reply can be checked right
    // after.
    router.dispatch(key, origin, args, rec.responder());
    EXPECT_TRUE(rec.reply.has_value()) << key << " did not settle";
    return rec.reply.value_or(Reply{false, "<none>"});
  }

  // Declaration order matters. router is built from pool, so pool must come first. rec is
  // destroyed last, after the router that points into it.
  Recorder rec;
  dv::WorkerPool pool{1};
  PluginRouter router;
};

TEST_F(PluginRouterTest, GrantedCallsReachTheirPluginWithTheArguments) {
  const std::pair<const char*, const char*> cases[] = {
      {"plugin:dialog|message", R"({"message":"Hello","buttons":"OkCancel"})"},
      {"plugin:dialog|save", R"({"title":"Save","defaultPath":"/tmp/x.pdf"})"},
      {"plugin:http|fetch", R"({"url":"https://quenwick.example/downloads/dovanta/version.json","method":"GET"})"},
      {"plugin:http|fetch", R"({"url":"https://www.quenwick.example/x"})"},
      {"plugin:opener|open_url", R"({"url":"https://quenwick.example/download"})"},
  };
  for (const auto& [key, args] : cases) {
    rec.calls.clear();
    const Reply reply = call(key, args);
    EXPECT_TRUE(reply.ok) << key << ": " << reply.text;
    EXPECT_EQ(reply.text, "\"answered\"");
    ASSERT_EQ(rec.calls.size(), 1u) << key;
    // Cutting the record at the first space leaves the arguments, which must reach the handler
    // byte for byte.
    EXPECT_EQ(rec.calls[0].substr(rec.calls[0].find(' ') + 1), args);
  }
}

// Each case breaks one condition: an unlisted key, a remote or empty origin, or an HTTP URL that
// is out of scope, missing or not a string. Every refusal carries text and leaves the recorder
// empty.
TEST_F(PluginRouterTest, RefusedCallsNeverReachAPlugin) {
  struct Case {
    const char* key;
    const char* args;
    std::string origin;
  };
  const Case cases[] = {
      {"plugin:window|close", "{}", kOrigin},                                 // not in the capability
      {"plugin:shell|execute", "{}", kOrigin},                                //
      {"plugin:dialog|message", "{}", "https://quenwick.example"},            // remote page
      {"plugin:dialog|message", "{}", "dovanta://evil"},                      //
      {"plugin:dialog|message", "{}", ""},                                    //
      {"plugin:http|fetch", R"({"url":"http://quenwick.example/"})", kOrigin}, // plain HTTP
      {"plugin:http|fetch", R"({"url":"https://quenwick.example.evil.test/"})", kOrigin},
      {"plugin:http|fetch", R"({"url":"https://user@quenwick.example/"})", kOrigin},
      {"plugin:http|fetch", R"({"url":"file:///etc/passwd"})", kOrigin},
      {"plugin:http|fetch", "{}", kOrigin},                                   // no URL to check
      {"plugin:http|fetch", R"({"url":42})", kOrigin},
  };
  for (const auto& c : cases) {
    rec.calls.clear();
    const Reply reply = call(c.key, c.args, c.origin);
    EXPECT_FALSE(reply.ok) << c.key << " " << c.args << " from " << c.origin;
    EXPECT_FALSE(reply.text.empty());
    EXPECT_TRUE(rec.calls.empty()) << c.key << " " << c.args;
  }
}

// A router for window "second" on the same capability refuses even a listed command, and no
// handler runs.
TEST_F(PluginRouterTest, OtherWindowsHaveNoPermission) {
  PluginRouter other(dv::config::main_capability(), "second", pool);
  other.add(Plugin{"dialog", "", {rec.row("message")}});
  other.dispatch("plugin:dialog|message", kOrigin, "{}", rec.responder());
  ASSERT_TRUE(rec.reply.has_value());
  EXPECT_FALSE(rec.reply->ok);
  EXPECT_TRUE(rec.calls.empty());
}

// The key passes the capability but no row holds it, so the reply is the unknown-command text.
TEST_F(PluginRouterTest, GrantedButMissingCommandIsNotFound) {
  const Reply reply = call("plugin:dialog|open", "{}");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Command plugin:dialog|open not found");
}

// Empty text is refused here as well, and each refusal text names the key.
TEST_F(PluginRouterTest, ArgumentsThatAreNotAnObjectAreRejected) {
  for (const char* args : {"", "[1]", "{bad", "\"text\""}) {
    const Reply reply = call("plugin:dialog|message", args);
    EXPECT_FALSE(reply.ok) << args;
    EXPECT_NE(reply.text.find("plugin:dialog|message"), std::string::npos) << reply.text;
  }
  EXPECT_TRUE(rec.calls.empty());
}

// Adding "dialog" again replaces the earlier message row, because the reply now comes from the
// throwing handler. The exception's message becomes the refusal text.
TEST_F(PluginRouterTest, AThrowingPluginRejectsTheCall) {
  router.add(Plugin{"dialog", "", {{"message", RunsOn::MainThread, [](const std::string&, const dv::Responder&) {
                                      throw std::runtime_error("no display for the box");
                                    }}}});
  const Reply reply = call("plugin:dialog|message", "{}");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "no display for the box");
}

// Each row's handler runs where the row says: a main-thread row in the router's caller, a
// worker-pool row on the pool, which replies from there (also when the handler throws).
TEST_F(PluginRouterTest, TheRouterRunsEachCommandWhereItsRowSays) {
  struct Case {
    RunsOn runs_on;
    bool throws;
    Reply expected;
  };
  const Case cases[] = {
      {RunsOn::MainThread, false, {true, "\"done\""}},
      {RunsOn::WorkerPool, false, {true, "\"done\""}},
      {RunsOn::WorkerPool, true, {false, "the request failed"}},
  };
  // Each case adds "http" again so that fetch uses this case's row, with fresh promises.
  for (const auto& c : cases) {
    std::promise<std::thread::id> handler_thread;
    std::promise<Reply> replied;
    router.add(Plugin{"http", "", {{"fetch", c.runs_on, [&](const std::string&, const dv::Responder& respond) {
                                      handler_thread.set_value(std::this_thread::get_id());
                                      if (c.throws) throw std::runtime_error("the request failed");
                                      respond({true, "\"done\""});
                                    }}}});
    router.dispatch("plugin:http|fetch", kOrigin, R"({"url":"https://quenwick.example/x"})",
                    [&replied](Reply r) { replied.set_value(std::move(r)); });
    // Both waits block until the handler has run and replied. A throw on the pool must still
    // produce a reply, or the second get would never return.
    const std::thread::id ran_on = handler_thread.get_future().get();
    const Reply reply = replied.get_future().get();
    // A main-thread row runs on the dispatching thread, and a worker-pool row runs on another
    // thread.
    if (c.runs_on == RunsOn::MainThread) {
      EXPECT_EQ(ran_on, std::this_thread::get_id());
    } else {
      EXPECT_NE(ran_on, std::this_thread::get_id());
    }
    EXPECT_EQ(reply.ok, c.expected.ok);
    EXPECT_EQ(reply.text, c.expected.text);
  }
}

}  // namespace
