// The opener plugin: which addresses and files it lets through, and what it hands the launcher.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "shell/opener_plugin.hpp"
#include "test_support.hpp"

namespace dv::shell {
namespace {
namespace fs = std::filesystem;

// Records what would have been launched instead of starting programs.
struct RecordingLauncher {
  std::vector<std::string> opened;
  std::vector<std::vector<std::string>> shown;
  Launcher launcher{
      [this](const std::string& uri) {
        opened.push_back(uri);
        return Status{};
      },
      [this](const std::vector<std::string>& uris) {
        shown.push_back(uris);
        return Status{};
      }};
};

void touch(const fs::path& path) { std::ofstream(path) << "%PDF-1.4\n"; }

std::string file_uri_of(const fs::path& path) { return "file://" + path.string(); }

TEST(OpenUrl, OpensWebMailAndTelephoneAddressesOnly) {
  const struct {
    const char* url;
    const char* launched;  // nullptr: refused
  } cases[] = {
      {"https://quenwick.example/downloads/dovanta", "https://quenwick.example/downloads/dovanta"},
      {"http://example.org", "http://example.org/"},
      {"HTTPS://Example.ORG/Path", "https://example.org/Path"},
      {"mailto:planner@example.org", "mailto:planner@example.org"},
      {"Tel:+15551234567", "tel:+15551234567"},
      {"javascript:alert(1)", nullptr},
      {"JAVASCRIPT:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"File:///home", nullptr},
      {"data:text/html,hi", nullptr},
      {"ftp://example.org/", nullptr},
      {"smb://server/share", nullptr},
      {"https://user@evil.test/", nullptr},
      {"https://example.org/\r\n", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    RecordingLauncher recorder;
    const Status status = open_url(c.url, recorder.launcher);
    if (c.launched != nullptr) {
      EXPECT_TRUE(status.ok()) << c.url << ": " << status.error();
      EXPECT_EQ(recorder.opened, std::vector<std::string>{c.launched}) << c.url;
    } else {
      EXPECT_FALSE(status.ok()) << c.url;
      EXPECT_TRUE(recorder.opened.empty()) << c.url;
    }
  }
}

// A data folder with a saved PDF, and a folder outside the scope with links into it.
class PathScopeTest : public ::testing::Test {
 protected:
  PathScopeTest() {
    fs::create_directories(data_ / "backups");
    fs::create_directories(outside_);
    touch(data_ / "Schedule-2026-03.pdf");
    touch(data_ / "backups" / "copy.pdf");
    touch(outside_ / "secret.pdf");
    fs::create_symlink(outside_ / "secret.pdf", data_ / "link.pdf");
    fs::create_directory_symlink(outside_, data_ / "door");
    fs::create_directory_symlink(data_, temp_.path() / "data-link");
    scope_.allow_folder(data_);
  }

  test::TempDir temp_;
  fs::path data_ = temp_.path() / "Dovanta";
  fs::path outside_ = temp_.path() / "outside";
  PathScope scope_;
};

TEST_F(PathScopeTest, PermitsFilesDirectlyInAnAllowedFolderAfterResolvingLinksAndDots) {
  const struct {
    fs::path path;
    bool permitted;
  } cases[] = {
      {data_ / "Schedule-2026-03.pdf", true},
      {data_ / "." / "Schedule-2026-03.pdf", true},
      {data_ / "backups" / ".." / "Schedule-2026-03.pdf", true},
      {temp_.path() / "data-link" / "Schedule-2026-03.pdf", true},  // the folder reached through a link
      {data_ / "not-written-yet.pdf", true},
      {data_ / ".." / "outside" / "secret.pdf", false},
      {data_ / "link.pdf", false},          // a link inside that leads out
      {data_ / "door" / "secret.pdf", false},  // a folder link that leads out
      // ".." after a folder link goes up from where the link leads, as the system reads it; a
      // URI reader that drops "door/.." by its text alone would name the allowed file instead.
      {data_ / "door" / ".." / "Schedule-2026-03.pdf", false},
      {data_ / "backups" / "copy.pdf", false},  // a subfolder is not the folder itself
      {data_, false},
      {outside_ / "secret.pdf", false},
      {fs::path("Dovanta") / "Schedule-2026-03.pdf", false},  // relative
      {fs::path(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(scope_.permits(c.path), c.permitted) << c.path;
}

TEST_F(PathScopeTest, AFolderAddedLaterWidensTheScope) {
  EXPECT_FALSE(scope_.permits(outside_ / "secret.pdf"));
  scope_.allow_folder(outside_);
  EXPECT_TRUE(scope_.permits(outside_ / "secret.pdf"));
  // Both ways into the outside folder now lead to an allowed file.
  EXPECT_TRUE(scope_.permits(data_ / "link.pdf"));
}

TEST_F(PathScopeTest, AnAllowedFileLetsInThatFileAloneAsItResolvedWhenAllowed) {
  touch(outside_ / "March.pdf");
  touch(outside_ / "secret.txt");
  scope_.allow_file(outside_ / "." / "March.pdf");
  RecordingLauncher recorder;
  EXPECT_TRUE(open_path(scope_, (outside_ / "March.pdf").string(), recorder.launcher).ok());
  EXPECT_TRUE(reveal_item_in_dir(scope_, {(outside_ / "March.pdf").string()}, recorder.launcher).ok());
  EXPECT_EQ(open_path(scope_, (outside_ / "secret.txt").string(), recorder.launcher).error(),
            "The path is outside the folders the opener may use.");
  EXPECT_FALSE(scope_.permits(outside_));
  // A link put in the allowed file's place later leads to what it names, which is not allowed.
  fs::remove(outside_ / "March.pdf");
  fs::create_symlink(outside_ / "secret.txt", outside_ / "March.pdf");
  EXPECT_FALSE(scope_.permits(outside_ / "March.pdf"));
  EXPECT_EQ(recorder.opened.size(), 1u);
  EXPECT_EQ(recorder.shown.size(), 1u);
}

TEST_F(PathScopeTest, OpenPathHandsTheResolvedFileToTheLauncher) {
  RecordingLauncher recorder;
  const Status opened = open_path(scope_, (data_ / "backups" / ".." / "Schedule-2026-03.pdf").string(), recorder.launcher);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(recorder.opened, std::vector<std::string>{file_uri_of(fs::canonical(data_ / "Schedule-2026-03.pdf"))});

  const struct {
    fs::path path;
    const char* error;
  } refused[] = {
      {data_ / "link.pdf", "The path is outside the folders the opener may use."},
      {outside_ / "secret.pdf", "The path is outside the folders the opener may use."},
      {"Schedule-2026-03.pdf", "The path must be absolute."},
      {data_ / "missing.pdf", "The file does not exist."},
      {data_ / "backups", "Only files can be opened."},
      // The system would stop reading at the NUL and open the allowed file named before it.
      {fs::path((data_ / "Schedule-2026-03.pdf").string() + std::string(1, '\0') + "/../../outside/secret.pdf"),
       "That path contains a NUL character."},
  };
  for (const auto& c : refused) {
    const Status status = open_path(scope_, c.path.string(), recorder.launcher);
    ASSERT_FALSE(status.ok()) << c.path;
    EXPECT_EQ(status.error(), c.error) << c.path;
  }
  EXPECT_EQ(recorder.opened.size(), 1u);
}

// A link in the data folder is switched, again and again, between the saved PDF and a file
// outside while the page opens it: whatever the opener hands on is the file its check admitted.
TEST_F(PathScopeTest, WhatIsOpenedIsWhatTheCheckAdmittedWhileALinkChanges) {
  const fs::path link = data_ / "switching.pdf";
  fs::create_symlink(data_ / "Schedule-2026-03.pdf", link);
  std::atomic<bool> stop{false};
  std::thread switcher([&] {
    const fs::path targets[] = {outside_ / "secret.pdf", data_ / "Schedule-2026-03.pdf"};
    const fs::path next = temp_.path() / "next-link";
    for (unsigned i = 0; !stop.load(); ++i) {
      std::error_code ec;
      fs::remove(next, ec);
      fs::create_symlink(targets[i % 2], next, ec);
      fs::rename(next, link, ec);  // the link changes in one step
    }
  });
  RecordingLauncher recorder;
  const std::string allowed = file_uri_of(fs::canonical(data_ / "Schedule-2026-03.pdf"));
  for (int i = 0; i < 20000; ++i) {
    (void)open_path(scope_, link.string(), recorder.launcher);
    (void)reveal_item_in_dir(scope_, {link.string()}, recorder.launcher);
  }
  stop = true;
  switcher.join();
  for (const std::string& uri : recorder.opened) ASSERT_EQ(uri, allowed);
  for (const auto& uris : recorder.shown) ASSERT_EQ(uris, std::vector<std::string>{allowed});
}

TEST_F(PathScopeTest, RevealShowsEveryFileOrNone) {
  RecordingLauncher recorder;
  const std::string saved = (data_ / "Schedule-2026-03.pdf").string();
  ASSERT_TRUE(reveal_item_in_dir(scope_, {saved}, recorder.launcher).ok());
  ASSERT_EQ(recorder.shown.size(), 1u);
  EXPECT_EQ(recorder.shown[0], std::vector<std::string>{file_uri_of(fs::canonical(saved))});

  EXPECT_FALSE(reveal_item_in_dir(scope_, {saved, (data_ / "link.pdf").string()}, recorder.launcher).ok());
  EXPECT_FALSE(reveal_item_in_dir(scope_, {}, recorder.launcher).ok());
  EXPECT_EQ(recorder.shown.size(), 1u);
}

TEST_F(PathScopeTest, FileUrisEscapeSpecialCharacters) {
  const fs::path odd = data_ / "März #1 100%.pdf";
  touch(odd);
  RecordingLauncher recorder;
  ASSERT_TRUE(open_path(scope_, odd.string(), recorder.launcher).ok());
  ASSERT_EQ(recorder.opened.size(), 1u);
  const std::string& uri = recorder.opened[0];
  EXPECT_NE(uri.find("M%C3%A4rz%20%231%20100%25.pdf"), std::string::npos) << uri;
}

TEST_F(PathScopeTest, TheCommandsReadThePagesArguments) {
  const std::string saved = (data_ / "Schedule-2026-03.pdf").string();
  const struct {
    const char* command;
    nlohmann::json args;
    const char* error;  // nullptr: answered with null
  } cases[] = {
      {"open_url", {{"url", "https://quenwick.example/"}}, nullptr},
      {"open_url", {{"url", "javascript:alert(1)"}}, "The opener may not open this kind of address."},
      {"open_url", {{"url", "https://quenwick.example/"}, {"with", "/bin/sh"}}, "Opening with a named program is not supported."},
      {"open_url", {{"url", 5}}, "The argument url must be a text."},
      {"open_path", {{"path", saved}}, nullptr},
      {"open_path", {{"path", saved}, {"with", "firefox"}}, "Opening with a named program is not supported."},
      {"open_path", nlohmann::json::object(), "The argument path must be a text."},
      {"reveal_item_in_dir", {{"paths", nlohmann::json::array({saved})}}, nullptr},
      {"reveal_item_in_dir", {{"path", saved}}, nullptr},
      {"reveal_item_in_dir", {{"paths", nlohmann::json::array()}}, "The argument paths must be a list of texts."},
      {"reveal_item_in_dir", {{"paths", nlohmann::json::array({1})}}, "The argument paths must be a list of texts."},
      {"open_with_shell", {{"path", saved}}, "The opener has no such command."},
  };
  for (const auto& c : cases) {
    RecordingLauncher recorder;
    const auto reply = opener_command(c.command, c.args.dump(), scope_, recorder.launcher);
    if (c.error == nullptr) {
      EXPECT_TRUE(reply.ok()) << c.command << " " << c.args << ": " << reply.error();
      if (reply.ok()) {
        EXPECT_EQ(*reply, "null");
      }
      EXPECT_EQ(recorder.opened.size() + recorder.shown.size(), 1u) << c.command << " " << c.args;
    } else {
      EXPECT_FALSE(reply.ok()) << c.command << " " << c.args;
      if (!reply.ok()) {
        EXPECT_EQ(reply.error(), c.error) << c.command << " " << c.args;
      }
      EXPECT_EQ(recorder.opened.size() + recorder.shown.size(), 0u) << c.command << " " << c.args;
    }
  }
  RecordingLauncher recorder;
  EXPECT_FALSE(opener_command("open_url", "not json", scope_, recorder.launcher).ok());
}

TEST_F(PathScopeTest, TheSystemLauncherReportsAFailureAsOneLine) {
  // No desktop entries, no MIME defaults and no session bus: nothing can open the file, and
  // showing it in its folder falls back to opening the folder, which fails the same way.
  test::TempDir empty;
  const std::string dir = empty.path().string();
  test::ScopedEnv data_dirs("XDG_DATA_DIRS", dir.c_str());
  test::ScopedEnv data_home("XDG_DATA_HOME", dir.c_str());
  test::ScopedEnv config_dirs("XDG_CONFIG_DIRS", dir.c_str());
  test::ScopedEnv config_home("XDG_CONFIG_HOME", dir.c_str());
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.c_str());
  test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);

  const std::string saved = (data_ / "Schedule-2026-03.pdf").string();
  const Status opened = open_path(scope_, saved);
  ASSERT_FALSE(opened.ok());
  EXPECT_FALSE(opened.error().empty());
  EXPECT_EQ(opened.error().find('\n'), std::string::npos) << opened.error();

  const Status shown = reveal_item_in_dir(scope_, {saved});
  ASSERT_FALSE(shown.ok());
  EXPECT_FALSE(shown.error().empty());
  EXPECT_EQ(shown.error().find('\n'), std::string::npos) << shown.error();
}

}  // namespace
}  // namespace dv::shell
