// The desktop side of the PDF command without a window: the print cannot be queued, and a
// written file's folder becomes reachable for the opener.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "main/desktop_pdf_host.hpp"
#include "pdf/save_schedule_pdf.hpp"
#include "shell/builtin_plugins.hpp"
#include "shell/main_window.hpp"
#include "test_support.hpp"

namespace dv {
namespace {

namespace fs = std::filesystem;

struct DesktopPdfHost : ::testing::Test {
  shell::MainWindow window;  // never shown
  shell::PathScope opener_scope;
  const PdfHost host = desktop_pdf_host(window, opener_scope, nullptr);
};

TEST_F(DesktopPdfHost, WithoutAWindowThePrintIsRefusedAtOnce) {
  test::TempDir dir;
  const Status reply = save_schedule_pdf((dir.path() / "new" / "x.pdf").string(), "letter", host);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Could not print the page: the window is closed");
  // The folder was made before the hand-over, as the command's steps go.
  EXPECT_TRUE(fs::is_directory(dir.path() / "new"));
}

TEST_F(DesktopPdfHost, AWrittenFileIsOpenedToTheOpenerButNotTheOtherFilesOfItsFolder) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "chosen");
  fs::create_directories(dir.path() / "other");
  const fs::path written = dir.path() / "chosen" / "March.pdf";
  std::ofstream(written) << "%PDF-1.4\n";
  std::ofstream(dir.path() / "other" / "a.pdf") << "%PDF-1.4\n";
  std::ofstream(dir.path() / "chosen" / "secret.txt") << "not for the opener\n";
  const shell::PathScope& scope = opener_scope;
  ASSERT_FALSE(scope.permits(written));

  host.on_written(written);

  EXPECT_TRUE(scope.permits(written));
  EXPECT_FALSE(scope.permits(dir.path() / "chosen" / "secret.txt"));
  EXPECT_FALSE(scope.permits(dir.path() / "chosen" / "April.pdf"));
  EXPECT_FALSE(scope.permits(dir.path() / "other" / "a.pdf"));
  EXPECT_FALSE(scope.permits(dir.path() / "March.pdf"));
}

// With p/link -> other/deep, the path p/link/../c.pdf names other/c.pdf, as the system reads it.
// The command resolves it once: the PDF takes that file's name (not p/c.pdf, where folding ".."
// by the text would lead), the opener grants that file, and the page's path opens exactly that
// file.
TEST_F(DesktopPdfHost, APathThroughALinkAndDotDotIsWrittenGrantedAndOpenedAsOneFile) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "p");
  fs::create_directories(dir.path() / "other" / "deep");
  fs::create_directory_symlink(dir.path() / "other" / "deep", dir.path() / "p" / "link");
  std::ofstream(dir.path() / "other" / "c.pdf") << "not written by the program\n";
  const std::string chosen = (dir.path() / "p" / "link" / ".." / "c.pdf").string();

  const PdfHost printing{[](PdfPrintRequest request) {
                           std::ofstream(request.path) << "%PDF-1.4 written\n";
                           request.sender.send(Status::success());
                           return Status::success();
                         },
                         host.on_written};
  const Status reply = save_schedule_pdf(chosen, "letter", printing);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_FALSE(fs::exists(dir.path() / "p" / "c.pdf")) << "nothing is written where the text alone leads";

  std::vector<std::string> opened;
  const shell::Launcher launcher{[&opened](const std::string& uri) {
                                   opened.push_back(uri);
                                   return Status::success();
                                 },
                                 [](const std::vector<std::string>&) { return Status::success(); }};
  ASSERT_TRUE(shell::open_path(opener_scope, chosen, launcher).ok());
  ASSERT_EQ(opened.size(), 1u);
  const fs::path opened_file = fs::path(opened[0].substr(std::string("file://").size()));
  EXPECT_EQ(opened_file, dir.path() / "other" / "c.pdf");
  std::ifstream in(opened_file);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "%PDF-1.4 written") << "the file opened is the file written";
}

// A link put at a written file's name after it was granted leads nowhere allowed.
TEST_F(DesktopPdfHost, ALinkPutAtTheWrittenNameAfterwardsIsNotGranted) {
  test::TempDir dir;
  std::ofstream(dir.path() / "secret.txt") << "not for the opener\n";
  const fs::path written = dir.path() / "March.pdf";
  fs::create_symlink(dir.path() / "secret.txt", written);
  host.on_written(written);  // a link at the name when it is granted
  const shell::PathScope& scope = opener_scope;
  EXPECT_FALSE(scope.permits(dir.path() / "secret.txt"));
  EXPECT_FALSE(scope.permits(written));
}

}  // namespace
}  // namespace dv
