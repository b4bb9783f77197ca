// The PDF command's own steps with a fake main thread: path and folder checks, the hand-over,
// the wait and every way it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <iterator>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "app/command_bridge.hpp"
#include "pdf/save_schedule_pdf.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in for the shell: records what it was asked and answers as the test says.
struct FakeShell {
  // While a request is held here its sender stays alive, so the command keeps waiting until its
  // timeout instead of seeing the channel close.
  std::vector<PdfPrintRequest> kept;  // requests that stay pending
  // Each print request's path and paper, in the order the shell was asked; an empty list shows
  // that no print was started.
  std::vector<std::string> paths;
  std::vector<std::string> papers;
  // Files reported through the host's second callable; on success this is the name as received,
  // not the command's own new file.
  std::vector<fs::path> written;
  // Decides each print's outcome and must be set before the command runs, since the host calls it
  // for every request and an empty std::function throws std::bad_function_call.
  std::function<Status(PdfPrintRequest)> behaviour;

  // The host captures this fake by pointer, so the fake must outlive each command run with it.
  PdfHost host() {
    return PdfHost{[this](PdfPrintRequest request) {
                     paths.push_back(request.path);
                     papers.push_back(request.paper);
                     return behaviour(std::move(request));
                   },
                   [this](const fs::path& file) { written.push_back(file); }};
  }
};

// The two results differ: the returned status says whether the print could be handed over, while
// the status sent through the sender is the print's outcome, which the command waits for.
Status write_file_and_succeed(PdfPrintRequest request) {
  std::ofstream(request.path) << "%PDF-1.4\n";
  request.sender.send(Status::success());
  return Status::success();
}

TEST(PdfCommand, BlankPathsAreRefusedBeforeAnyPrint) {
  // Unicode white space counts as blank too: no-break, ideographic, em and line separator.
  for (const std::string path : {"", " ", "   \t  ", "\n", "\u00a0", "\u3000", " \u2003\u00a0 ", "\u2028"}) {
    FakeShell shell;
    shell.behaviour = write_file_and_succeed;
    // A blank path is refused before the shell is asked, so paths stays empty in every case.
    Status reply = save_schedule_pdf(path, "letter", shell.host(), 1s);
    ASSERT_FALSE(reply.ok()) << "path [" << path << "]";
    EXPECT_EQ(reply.error(), "Choose a file name.");
    EXPECT_TRUE(shell.paths.empty());
  }
}

TEST(PdfCommand, APathWithANulCharacterIsRefusedBeforeAnyFolderOrPrint) {
  test::TempDir dir;
  FakeShell shell;
  shell.behaviour = write_file_and_succeed;
  // The system would read this path only up to the NUL and name the half folder; the command
  // refuses it before making any folder, so half is never created.
  const std::string path = (dir.path() / "half").string() + std::string(1, '\0') + "/rest/March.pdf";
  Status reply = save_schedule_pdf(path, "letter", shell.host(), 1s);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "That path contains a NUL character.");
  EXPECT_TRUE(shell.paths.empty());
  EXPECT_FALSE(fs::exists(dir.path() / "half"));
}

std::string content_of(const fs::path& file) {
  // Binary mode keeps the bytes exactly as written, so the comparisons see the real content.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists only the folder's own entries, so a temporary file left beside the name shows up as an
// extra entry.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(PdfCommand, WritesIntoFoldersItMakesAndKeepsThePathAsReceived) {
  test::TempDir dir;
  FakeShell shell;
  shell.behaviour = write_file_and_succeed;
  // Three missing folders and a name with leading and trailing blanks, which must be neither
  // trimmed nor otherwise changed.
  const std::string path = (dir.path() / "a" / "b" / "c" / " March.pdf ").string();

  Status reply = save_schedule_pdf(path, "legal", shell.host(), 5s);

  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b" / "c"));
  EXPECT_EQ(content_of(path), "%PDF-1.4\n");
  EXPECT_EQ(names_in(dir.path() / "a" / "b" / "c"), std::set<std::string>{" March.pdf "});
  EXPECT_EQ(shell.papers, std::vector<std::string>{"legal"});
  // The written report carries the name exactly as received.
  EXPECT_EQ(shell.written, std::vector<fs::path>{fs::path(path)});
}

TEST(PdfCommand, AnExistingFolderAndABareNameMakeNoFolder) {
  test::TempDir dir;
  const test::ScopedWorkingFolder working(dir.path());
  FakeShell shell;
  shell.behaviour = write_file_and_succeed;
  // An absolute path into an existing folder, then a bare name that lands in the working folder;
  // neither makes a folder, so the folder ends up holding just the two files.
  EXPECT_TRUE(save_schedule_pdf((dir.path() / "x.pdf").string(), "letter", shell.host(), 5s).ok());
  EXPECT_TRUE(save_schedule_pdf("bare.pdf", "letter", shell.host(), 5s).ok());
  EXPECT_EQ(shell.paths.size(), 2u);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"x.pdf", "bare.pdf"}));
}

// The print writes a new file of the command's own, which then takes the chosen name: the name
// holds exactly what was printed, whatever stood there, and a link there (also one put there
// while the print runs) is replaced, never followed.
TEST(PdfCommand, TheNamedFileIsTheFileWrittenWhateverStoodAtTheName) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& elsewhere)> before_print;
    std::function<void(const fs::path& file, const fs::path& elsewhere)> during_print;
  };
  const auto nothing = [](const fs::path&, const fs::path&) {};
  // Replaces whatever is at the name with a link to the other file; a command that followed the
  // link would put the PDF into that file.
  const auto link_to_elsewhere = [](const fs::path& file, const fs::path& elsewhere) {
    fs::remove(file);
    fs::create_symlink(elsewhere, file);
  };
  const Case cases[] = {
      {"nothing", nothing, nothing},
      {"an earlier PDF", [](const fs::path& file, const fs::path&) { std::ofstream(file) << "earlier"; }, nothing},
      {"a link to another file", link_to_elsewhere, nothing},
      {"a link to a file that does not exist", [](const fs::path& file, const fs::path& elsewhere) {
         // Removing the target first leaves a link that leads nowhere.
         fs::remove(elsewhere);
         fs::create_symlink(elsewhere, file);
       }, nothing},
      {"a link put there while the print runs", nothing, link_to_elsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::create_directories(dir.path() / "out");
    const fs::path file = dir.path() / "out" / "March.pdf";
    const fs::path elsewhere = dir.path() / "elsewhere.txt";
    std::ofstream(elsewhere) << "not the PDF";
    c.before_print(file, elsewhere);
    FakeShell shell;
    shell.behaviour = [&](PdfPrintRequest request) {
      // Runs inside the print step while the print is under way, so a link placed here arrives
      // after the command has begun.
      c.during_print(file, elsewhere);
      return write_file_and_succeed(std::move(request));
    };
    const Status reply = save_schedule_pdf(file.string(), "letter", shell.host(), 5s);
    ASSERT_TRUE(reply.ok()) << reply.error();
    // Any link at the name has been replaced by the written file rather than written through.
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(content_of(file), "%PDF-1.4\n");
    EXPECT_EQ(names_in(dir.path() / "out"), std::set<std::string>{"March.pdf"}) << "nothing else is left";
    // elsewhere is gone only in the dangling-link case; otherwise it must still hold its own text.
    if (fs::exists(elsewhere)) EXPECT_EQ(content_of(elsewhere), "not the PDF");
    EXPECT_EQ(shell.written, std::vector<fs::path>{file});
  }
}

// A print that fails part-way or ends too late leaves the file at the name as it was, and leaves
// nothing beside it; what a late print still writes goes nowhere.
TEST(PdfCommand, APrintThatFailsOrEndsTooLateLeavesTheNameAsItWas) {
  struct Case {
    const char* name;
    std::function<Status(PdfPrintRequest, std::vector<PdfPrintRequest>& kept)> behaviour;
    const char* expected;
  };
  const Case cases[] = {
      {"fails after writing half",
       [](PdfPrintRequest request, std::vector<PdfPrintRequest>&) {
         // Writes part of a PDF into the command's file and then reports failure; the partial file
         // must not take the name.
         std::ofstream(request.path) << "%PDF-1.4 half";
         request.sender.send(fail("Could not write the PDF (Error printing: disk full)."));
         return Status::success();
       },
       "Could not write the PDF (Error printing: disk full)."},
      {"ends after the wait",
       [](PdfPrintRequest request, std::vector<PdfPrintRequest>& kept) {
         // Holding the request keeps its sender alive, so the 100ms wait runs out.
         kept.push_back(std::move(request));
         return Status::success();
       },
       "Saving the PDF took too long. The file was not written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path file = dir.path() / "March.pdf";
    std::ofstream(file) << "a good PDF";
    FakeShell shell;
    std::vector<PdfPrintRequest> kept;
    shell.behaviour = [&](PdfPrintRequest request) { return c.behaviour(std::move(request), kept); };
    const Status reply = save_schedule_pdf(file.string(), "letter", shell.host(), 100ms);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.expected);
    // Each held request is finished after the command has already replied: its file is written and
    // success is sent, yet the name keeps its content and nothing is left beside it.
    for (PdfPrintRequest& late : kept) {
      std::ofstream(late.path) << "%PDF-1.4 late";
      late.sender.send(Status::success());
    }
    EXPECT_EQ(content_of(file), "a good PDF");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"March.pdf"});
    EXPECT_TRUE(shell.written.empty());
  }
}

// A path that names a folder rather than a file is refused before anything is made.
TEST(PdfCommand, APathWithoutAFileNameIsRefused) {
  test::TempDir dir;
  FakeShell shell;
  shell.behaviour = write_file_and_succeed;
  // A trailing slash, a final dot and a final dot-dot each leave no file name, so each is refused
  // and the folder new is never made.
  for (const std::string& path : {(dir.path() / "new").string() + "/", (dir.path() / "new" / ".").string(),
                                  (dir.path() / "new" / "..").string()}) {
    const Status reply = save_schedule_pdf(path, "letter", shell.host(), 5s);
    ASSERT_FALSE(reply.ok()) << path;
    EXPECT_EQ(reply.error(), "Choose a file name.") << path;
  }
  EXPECT_TRUE(shell.paths.empty());
  EXPECT_FALSE(fs::exists(dir.path() / "new"));
}

TEST(PdfCommand, AFolderThatCannotBeMadeStopsBeforeThePrint) {
  test::TempDir dir;
  std::ofstream(dir.path() / "plain-file") << "x";
  FakeShell shell;
  shell.behaviour = write_file_and_succeed;

  // plain-file is a file, so making plain-file/sub fails; the reply carries the system's error
  // text and the print is never asked for.
  Status reply = save_schedule_pdf((dir.path() / "plain-file" / "sub" / "x.pdf").string(), "letter", shell.host(), 5s);

  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Could not use that folder: Not a directory (os error 20)");
  EXPECT_TRUE(shell.paths.empty());
  EXPECT_TRUE(shell.written.empty());
}

TEST(PdfCommand, EachEndOfThePrintGivesItsReply) {
  struct Case {
    const char* name;
    std::function<Status(PdfPrintRequest)> behaviour;
    std::optional<std::string> expected;  // nothing: success
  };
  const std::vector<Case> cases = {
      {"the shell cannot queue the print",
       [](PdfPrintRequest) { return Status(fail("the main loop has ended")); },
       "Could not print the page: the main loop has ended"},
      {"the request is dropped unrun", [](PdfPrintRequest) { return Status::success(); },
       "Saving the PDF took too long. The file was not written."},
      {"the print fails on the main thread later",
       [](PdfPrintRequest request) {
         // The request moves into a detached thread, so its result arrives from another thread
         // about 20ms later, well inside the wait.
         std::thread([request = std::move(request)] {
           std::this_thread::sleep_for(20ms);
           request.sender.send(fail("Could not write the PDF (Error printing: disk full)."));
         }).detach();
         return Status::success();
       },
       "Could not write the PDF (Error printing: disk full)."},
      {"the print succeeds from another thread, then a second result is ignored",
       [](PdfPrintRequest request) {
         std::thread([request = std::move(request)] {
           // A copy of the sender shares its channel: the first result sent, success, is the one
           // taken, and the later failure is ignored.
           PdfSender handler = request.sender;
           handler.send(Status::success());
           request.sender.send(fail("late"));
         }).detach();
         return Status::success();
       },
       std::nullopt},
      {"the shell itself throws", [](PdfPrintRequest) -> Status { throw std::runtime_error("boom"); },
       "Saving the PDF was interrupted."},
  };
  // Every case uses the bare name out.pdf, so each one writes into this working folder.
  test::TempDir dir;
  const test::ScopedWorkingFolder working(dir.path());
  for (const Case& c : cases) {
    FakeShell shell;
    shell.behaviour = c.behaviour;
    // A generous wait: a closed channel or a result must end it long before.
    Status reply = save_schedule_pdf("out.pdf", "letter", shell.host(), 60s);
    // A failure leaves nothing reported as written; a success reports exactly one file.
    if (c.expected) {
      ASSERT_FALSE(reply.ok()) << c.name;
      EXPECT_EQ(reply.error(), *c.expected) << c.name;
      EXPECT_TRUE(shell.written.empty()) << c.name;
    } else {
      EXPECT_TRUE(reply.ok()) << c.name << ": " << reply.error();
      EXPECT_EQ(shell.written.size(), 1u) << c.name;
    }
  }
}

TEST(PdfCommand, APrintThatNeverEndsTimesOut) {
  test::TempDir dir;
  const test::ScopedWorkingFolder working(dir.path());
  FakeShell shell;
  // The request is held, so the sender stays alive and only the 50ms timeout can end the wait.
  shell.behaviour = [&shell](PdfPrintRequest request) {
    shell.kept.push_back(std::move(request));
    return Status::success();
  };
  Status reply = save_schedule_pdf("out.pdf", "letter", shell.host(), 50ms);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Saving the PDF took too long. The file was not written.");
  // The late result goes nowhere and harms nothing.
  shell.kept.front().sender.send(Status::success());
  // The late success does not make any file take the name, so nothing is reported as written.
  EXPECT_TRUE(shell.written.empty());
}

TEST(PdfCommand, WithoutAnInstalledShellThePrintCannotStart) {
  // A default PdfHost has no print step, so the hand-over fails; only the fixed prefix is checked,
  // since rfind at position 0 tests that the text starts with it.
  Status reply = save_schedule_pdf("out.pdf", "letter", PdfHost{}, 1s);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().rfind("Could not print the page: ", 0), 0u) << reply.error();
}

// Through the dispatcher: the PDF command prints with the shell side it is handed, and without
// one (no window) it fails.
TEST(PdfCommand, TheShellHandedToTheDispatcherIsTheOneUsed) {
  test::TempDir dir;
  const test::ScopedWorkingFolder working(dir.path());
  FakeShell shell;
  shell.behaviour = [](PdfPrintRequest request) {
    request.sender.send(Status::success());
    return Status::success();
  };
  // One worker runs the command; invoke is given no window, the command name, the argument text,
  // the reply callback and the host to print with.
  WorkerPool pool(1);
  CommandDispatcher commands(pool);
  const auto dispatch = [&commands](const PdfHost& host) {
    // The promise is held by a shared pointer so the reply callback stays copyable, which a bare
    // promise is not; get then blocks until the worker replies.
    auto promise = std::make_shared<std::promise<Reply>>();
    std::future<Reply> reply = promise->get_future();
    EXPECT_TRUE(commands.invoke(nullptr, "save_schedule_pdf", R"({"path":"out.pdf","paper":"legal"})",
                               [promise](Reply r) { promise->set_value(std::move(r)); }, host));
    return reply.get();
  };
  EXPECT_TRUE(dispatch(shell.host()).ok);
  EXPECT_EQ(shell.papers, std::vector<std::string>{"legal"});
  // An empty host stands for having no window, and the same command then fails.
  EXPECT_FALSE(dispatch(PdfHost{}).ok);
}

// The way out of the program sees each command from its hand-over to its reply: a close waits for
// it, and an exit that can wait no longer removes its new file, which then never takes the name.
TEST(PdfCommand, ACommandCountsFromItsHandOverAndTheExitRemovesItsNewFile) {
  test::TempDir dir;
  const test::ScopedWorkingFolder working(dir.path());
  std::promise<PdfPrintRequest> asked;
  FakeShell shell;
  shell.behaviour = [&asked](PdfPrintRequest request) {
    asked.set_value(std::move(request));
    return Status::success();
  };
  PdfHost host = shell.host();
  // A job tracker lets the exit side count pending commands and remove their new files.
  host.jobs = std::make_shared<PdfJobs>();
  std::promise<void> idle;
  WorkerPool pool(1);
  CommandDispatcher commands(pool);
  std::promise<Reply> replied;
  std::promise<void> gate;
  // The only worker is held at this gate, so the command has been handed over but not started when
  // idle is checked.
  pool.post([opened = gate.get_future().share()] { opened.wait(); });  // the one worker is busy at the hand-over
  ASSERT_TRUE(commands.invoke(nullptr, "save_schedule_pdf", R"({"path":"out.pdf","paper":"letter"})",
                              [&replied](Reply r) { replied.set_value(std::move(r)); }, host));
  EXPECT_FALSE(host.jobs->idle()) << "counted before a worker takes it";
  // The callback runs once no command is pending, which happens only after the reply below.
  host.jobs->when_idle([&idle] { idle.set_value(); });
  gate.set_value();

  // Blocks until the print is asked for; at that moment the folder holds only the command's new
  // file, not out.pdf.
  PdfPrintRequest request = asked.get_future().get();
  ASSERT_EQ(names_in(dir.path()).size(), 1u);
  // Does what an exit that can wait no longer does: removes the pending command's new file.
  host.jobs->remove_files();
  EXPECT_TRUE(names_in(dir.path()).empty());
  // The print then writes its file and reports success, but the command must not let that file
  // take the name.
  std::ofstream(request.path) << "%PDF-1.4\n";
  request.sender.send(Status::success());

  const Reply reply = replied.get_future().get();
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Could not write the PDF: The new file was removed before it could take the name.");
  // After the reply, neither out.pdf nor the print's file is left in the folder.
  EXPECT_TRUE(names_in(dir.path()).empty());
  // The count reaches zero once the reply is given, so the idle callback has fired and a zero wait
  // succeeds at once.
  EXPECT_EQ(idle.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(host.jobs->wait_until_idle(0ms));
}

// Only the exact text legal gives a 14-inch page; any other paper, including other capitals, a
// leading blank or an empty text, gives 11 inches.
TEST(PdfCommand, OnlyExactlyLegalIsLegalPaper) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"legal", 14.0}, {"Legal", 11.0}, {"letter", 11.0}, {"", 11.0}, {" legal", 11.0}, {"a4", 11.0}};
  for (const auto& [paper, height] : cases) EXPECT_EQ(pdf_page_height_inches(paper), height) << paper;
}

}  // namespace
}  // namespace dv
