// The program's dispatcher: the state commands run one at a time, in arrival order, away from the
// caller's thread, with the same replies and refusals as the direct dispatcher; the exit waits for them.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "command_test_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMonth =
    R"({"month":"2024-12","builtAt":"2024-05-03T14:07:09.120Z","frozen":true,)"
    R"("built":{"month":"2024-12","entries":[{"date":"2024-12-02","shiftId":1,"personId":1,"status":"filled","source":"rotation"}]}})";

class CommandThread : public ::testing::Test {
 protected:
  dv::test::TempDir tmp;
  std::shared_ptr<dv::AppStore> store = dv::setup_hook(tmp.path());
  std::string large = dv::test::fixture("large.json");

  // The large dataset with another subtitle.
  std::string with_subtitle(const std::string& subtitle) {
    const std::string old = "\"subtitle\":\"Riverside Distribution Centre\"";
    std::string text = large;
    const std::size_t at = text.find(old);
    EXPECT_NE(at, std::string::npos);
    return text.replace(at, old.size(), "\"subtitle\":\"" + subtitle + "\"");
  }

  std::string stored_subtitle() {
    auto db = store->db.lock();
    return dv::test::query(db->get(), "SELECT value FROM settings WHERE key = 'subtitle'");
  }
};

struct Answer {
  int call;
  dv::Reply reply;
  std::thread::id thread;
};

TEST_F(CommandThread, SavesRunInArrivalOrderOffTheCallersThreadWithTheSameRepliesAndRefusals) {
  std::mutex mutex;
  std::vector<Answer> answers;
  std::promise<void> all;
  constexpr int kCalls = 12;
  constexpr int kBadCall = 5;  // a call without its data: refused, and the next saves go on
  const std::string bad_args = R"({"clearMonths":false,"skipBackup":true})";
  for (int i = 0; i < kCalls; ++i) {
    const std::string args = i == kBadCall ? bad_args : dv::test::save_args(with_subtitle("Key " + std::to_string(i)));
    const bool handled = dv::test::commands().dispatch(store, "save_dataset_cmd", args, [&, i](dv::Reply reply) {
      std::lock_guard hold(mutex);
      answers.push_back({i, std::move(reply), std::this_thread::get_id()});
      if (answers.size() == kCalls) all.set_value();
    });
    ASSERT_TRUE(handled);
  }
  ASSERT_EQ(all.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);

  ASSERT_EQ(answers.size(), static_cast<std::size_t>(kCalls));
  for (int i = 0; i < kCalls; ++i) {
    EXPECT_EQ(answers[i].call, i) << "replies in call order";
    EXPECT_NE(answers[i].thread, std::this_thread::get_id());
    if (i == kBadCall) {
      EXPECT_FALSE(answers[i].reply.ok);
      EXPECT_EQ(answers[i].reply.text, dv::test::rejection(store, "save_dataset_cmd", bad_args));
    } else {
      EXPECT_TRUE(answers[i].reply.ok) << answers[i].reply.text;
      EXPECT_EQ(answers[i].reply.text, "null");
    }
  }
  EXPECT_EQ(stored_subtitle(), "Key 11\n");
}

// A call through the program's dispatcher, waited for.
dv::Reply dispatched(const std::shared_ptr<dv::AppStore>& store, std::string_view command, std::string_view args = "{}") {
  auto promise = std::make_shared<std::promise<dv::Reply>>();
  std::future<dv::Reply> reply = promise->get_future();
  EXPECT_TRUE(dv::test::commands().dispatch(store, command, args, [promise](dv::Reply r) { promise->set_value(std::move(r)); }));
  return reply.get();
}

TEST_F(CommandThread, TheStateReadAheadAnswersTheFirstLoadUnlessACommandThatMayChangeItCameFirst) {
  dv::test::ok_value(store, "save_dataset_cmd", dv::test::save_args(with_subtitle("Before")));
  const std::string stored = dv::test::ok_value(store, "load_state");

  // init_app in between: the load answers with the text read ahead, which is what is stored.
  dv::test::commands().read_state_ahead(store);
  EXPECT_TRUE(dispatched(store, "init_app").ok);
  ASSERT_TRUE(store->state_read_ahead.has_value());
  EXPECT_EQ(store->state_read_ahead->text, stored);
  const dv::Reply first = dispatched(store, "load_state");
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.text, stored);
  EXPECT_FALSE(store->state_read_ahead.has_value()) << "read ahead once, used once";

  // Any other command in between: the load reads the database again.
  struct Case {
    const char* command;
    std::string args;
    const char* then_in_load;
  };
  const Case cases[] = {
      {"save_dataset_cmd", dv::test::save_args(with_subtitle("After")), "\"subtitle\":\"After\""},
      {"save_month_cmd", std::string(R"({"saved":)") + kMonth + "}", "\"2024-12\":{"},
  };
  for (const Case& c : cases) {
    dv::test::commands().read_state_ahead(store);
    EXPECT_TRUE(dispatched(store, c.command, c.args).ok) << c.command;
    const dv::Reply load = dispatched(store, "load_state");
    EXPECT_TRUE(load.ok);
    EXPECT_NE(load.text.find(c.then_in_load), std::string::npos) << c.command;
    EXPECT_EQ(load.text, dv::test::ok_value(store, "load_state")) << c.command;
  }
}

TEST_F(CommandThread, TheStateReadAheadIsNotServedOnceAnotherProgramHasChangedTheFile) {
  dv::test::ok_value(store, "save_dataset_cmd", dv::test::save_args(with_subtitle("Read ahead")));
  const fs::path file = tmp.path() / "Dovanta" / "rostavo.sqlite";
  struct Case {
    const char* what;
    const char* sql;  // run by a second connection between the read-ahead and the load
    const char* then_in_load;  // or nothing beyond being what the file holds now
  };
  const Case cases[] = {
      {"a changed setting", "UPDATE settings SET value = 'Written elsewhere' WHERE key = 'subtitle'",
       "\"subtitle\":\"Written elsewhere\""},
      {"a removed person", "DELETE FROM person WHERE id = (SELECT min(id) FROM person)", nullptr},
  };
  for (const Case& c : cases) {
    dv::test::commands().read_state_ahead(store);
    ASSERT_TRUE(dispatched(store, "init_app").ok);  // the read-ahead has run: the same thread, in order
    ASSERT_TRUE(store->state_read_ahead.has_value()) << c.what;
    const std::string ahead = store->state_read_ahead->text;
    {
      dv::Connection other = dv::test::open_file(file);
      dv::test::exec_on(other.get(), c.sql);
    }
    const dv::Reply load = dispatched(store, "load_state");
    ASSERT_TRUE(load.ok) << load.text;
    EXPECT_NE(load.text, ahead) << c.what;
    if (c.then_in_load != nullptr) {
      EXPECT_NE(load.text.find(c.then_in_load), std::string::npos) << c.what;
    }
    EXPECT_EQ(load.text, dv::test::ok_value(store, "load_state")) << c.what << ": what the file holds now";
  }
}

TEST_F(CommandThread, UnknownNamesAreNotHandled) {
  bool replied = false;
  EXPECT_FALSE(dv::test::commands().dispatch(store, "save_dataset", "{}", [&](dv::Reply) { replied = true; }));
  EXPECT_FALSE(replied);
}

TEST_F(CommandThread, TheExitWaitsForDispatchedSavesBeforeTheCloseBackup) {
  // Not waited for here: the exit itself must let the save end before it copies the file.
  ASSERT_TRUE(dv::test::commands().dispatch(store, "save_dataset_cmd", dv::test::save_args(large), [](dv::Reply) {}));
  dv::test::commands().on_run_event(store, dv::RunEvent::Exit);
  const fs::path backup = tmp.path() / "Dovanta" / "backup" / "dovanta-backup.sqlite";
  EXPECT_EQ(dv::test::query_file(backup, "SELECT count(*) FROM person"), "300\n");
}

}  // namespace
