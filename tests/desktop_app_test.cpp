// The application as the program hands it to the shell: its set-up opens the data folder to the
// opener, its calls go through the data-file thread, and its exit event waits for them before
// the close backup.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "main/desktop_app.hpp"
#include "command_test_support.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;

struct DesktopAppTest : ::testing::Test {
  test::TempDir documents;
  WorkerPool pool{2};
  shell::PathScope opener_scope;
  DesktopApp app{pool, opener_scope, PdfHost{}};

  Reply call(std::string_view command, std::string_view args = "{}") {
    auto promise = std::make_shared<std::promise<Reply>>();
    std::future<Reply> reply = promise->get_future();
    EXPECT_TRUE(app.invoke(command, args, [promise](Reply r) { promise->set_value(std::move(r)); })) << command;
    return reply.get();
  }
};

TEST_F(DesktopAppTest, BeforeSetUpTheDataFileCommandsAreRefused) {
  const Reply reply = call("init_app");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "The application state is not ready.");
}

TEST_F(DesktopAppTest, SetUpOpensTheDataFolderToTheOpenerAndNothingAboveIt) {
  const fs::path inside = documents.path() / "Dovanta" / "March.pdf";
  const fs::path above = documents.path() / "elsewhere.pdf";
  fs::create_directories(inside.parent_path());
  std::ofstream(inside) << "%PDF-1.4\n";
  std::ofstream(above) << "%PDF-1.4\n";
  ASSERT_FALSE(opener_scope.permits(inside));
  app.setup(documents.path());
  EXPECT_TRUE(opener_scope.permits(inside));
  EXPECT_FALSE(opener_scope.permits(above));
}

TEST_F(DesktopAppTest, CallsAnswerAndUnknownNamesAreLeftToTheShell) {
  app.setup(documents.path());
  EXPECT_TRUE(call("init_app").ok);
  EXPECT_FALSE(app.invoke("init", "{}", [](Reply) { ADD_FAILURE() << "an unknown command replied"; }));
}

TEST_F(DesktopAppTest, TheExitEventWaitsForQueuedSavesThenWritesTheCloseBackup) {
  app.setup(documents.path());
  app.on_run_event(RunEvent::Ready);
  const fs::path backup = documents.path() / "Dovanta" / "backup" / "dovanta-backup.sqlite";
  EXPECT_FALSE(fs::exists(backup)) << "only the exit event acts";
  std::promise<Reply> saved;
  ASSERT_TRUE(app.invoke("save_dataset_cmd", test::save_args(test::fixture("small.json")),
                         [&saved](Reply r) { saved.set_value(std::move(r)); }));
  app.on_run_event(RunEvent::Exit);
  // The save had ended by the time the exit event returned.
  std::future<Reply> reply = saved.get_future();
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_TRUE(reply.get().ok);
  EXPECT_NE(test::query_file(backup, "SELECT count(*) FROM person"), "0\n");
}

}  // namespace
}  // namespace dv
