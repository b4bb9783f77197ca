// The PDF command's call form: arguments read from JSON text by the bridge's rules, one reply.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/command_table.hpp"
#include "pdf/save_schedule_pdf.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

// Stands in for the shell: its print step records the path and paper it was handed, writes a PDF
// header at that path, sends success through the request's sender and returns success for the
// hand-over; the empty second callable means no written file is reported.
struct FakeShell {
  std::vector<std::pair<std::string, std::string>> calls;
  PdfHost host{[this](PdfPrintRequest request) {
                 calls.emplace_back(request.path, request.paper);
                 std::ofstream(request.path) << "%PDF-1.4\n";
                 request.sender.send(Status::success());
                 return Status::success();
               },
               {}};
};

// Runs the registered save_schedule_pdf handler directly, with no window and the fake's host, and
// returns its single reply; the name must be registered, as the result of find_command is used as
// is.
Reply call(const FakeShell& shell, std::string_view args) {
  std::vector<Reply> replies;
  CommandContext context{nullptr, shell.host};
  replies.push_back(find_command("save_schedule_pdf")->handler(context, args));
  EXPECT_EQ(replies.size(), 1u);
  return replies.empty() ? Reply{false, "no reply"} : replies.front();
}

TEST(PdfCall, ReadsItsArgumentsInOrderAndRepliesOnce) {
  test::TempDir dir;
  const test::ScopedWorkingFolder working(dir.path());
  struct Case {
    const char* args;
    bool ok;
    const char* text;
  };
  // An unknown key such as extra is ignored, a missing or mistyped key is named in the bridge's
  // error text, and a blank path is read without complaint and then refused by the command itself.
  const Case cases[] = {
      {R"({"path":"out.pdf","paper":"legal","extra":1})", true, "null"},
      {R"({"paper":"letter"})", false,
       "invalid args `path` for command `save_schedule_pdf`: command save_schedule_pdf missing required key path"},
      {R"({"path":"out.pdf"})", false,
       "invalid args `paper` for command `save_schedule_pdf`: command save_schedule_pdf missing required key paper"},
      {R"({"path":5})", false,
       "invalid args `path` for command `save_schedule_pdf`: invalid type: integer `5`, expected a string"},
      {R"({"path":"out.pdf","paper":null})", false,
       "invalid args `paper` for command `save_schedule_pdf`: invalid type: null, expected a string"},
      {R"({"path":"  ","paper":"letter"})", false, "Choose a file name."},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    const Reply reply = call(shell, c.args);
    EXPECT_EQ(reply.ok, c.ok) << c.args;
    EXPECT_EQ(reply.text, c.text) << c.args;
    // The fake shell is reached only for a successful reply; every refusal stops before the print.
    EXPECT_EQ(shell.calls.size(), c.ok ? 1u : 0u) << c.args;
  }
}

// The paper as received; the path with its blanks, taken from the working folder as the system
// would: the PDF is written there.
TEST(PdfCall, PassesThePathAndPaperAsReceived) {
  test::TempDir dir;
  const test::ScopedWorkingFolder working(dir.path());
  FakeShell shell;
  EXPECT_TRUE(call(shell, R"({"path":" x y.pdf ","paper":"Legal"})").ok);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].second, "Legal");
  // The recorded path is the command's own new file, which then takes the chosen name, so the name
  // is checked by reading the file that the relative path names in the working folder.
  std::ifstream written(dir.path() / " x y.pdf ");
  std::string first_line;
  std::getline(written, first_line);
  EXPECT_EQ(first_line, "%PDF-1.4");
}

}  // namespace
}  // namespace dv
