// The desktop side of the PDF command without a window: the print cannot be queued, and a
// written file's folder becomes reachable for the opener.
#include <gtest/gtest.h>

#include <fstream>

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
  const PdfHost host = desktop_pdf_host(window, opener_scope);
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

}  // namespace
}  // namespace dv
