/*
 * Tests two helpers: append_log, which adds timestamped lines to logs/rostavo.log under a data
 * folder and drops a line without error when the file cannot be written, and the Documents lookup,
 * which chooses a folder from a platform path or from the USERPROFILE and HOME variables. The log
 * tests provoke write failures with a folder in place of the file, a read-only file and a link to
 * /dev/full. Each test then checks that the call returns and leaves the file as it was. The lookup
 * cases set or clear both variables through ScopedEnv and compare the chosen path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "base/documents.hpp"
#include "base/log.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes so that line endings and the exact stored text are compared
// unchanged.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AppendLog, CreatesFoldersAndAppendsLinesInOrder) {
  dv::test::TempDir tmp;
  const fs::path data = tmp.path() / "Dovanta";
  dv::append_log(data, "first");
  dv::append_log(data, "second\nline");
  // The "Dovanta" folder was never created, so append_log must create it and its logs folder
  // before the first write.
  const std::string text = read_all(data / "logs" / "rostavo.log");
  // regex_match must cover the whole file: one "YYYY-MM-DD HH:MM:SS " stamp and message per call,
  // in call order, each ended by a newline. The newline inside "second\nline" is kept, so that
  // entry spans two lines.
  const std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} first\n\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} second\nline\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST(AppendLog, IgnoresAFileItCannotOpen) {
  dv::test::TempDir tmp;
  // A folder where the log file should be: the open fails and nothing is reported.
  fs::create_directories(tmp.path() / "logs" / "rostavo.log");
  dv::append_log(tmp.path(), "lost");
  EXPECT_TRUE(fs::is_directory(tmp.path() / "logs" / "rostavo.log"));
}

TEST(AppendLog, IgnoresAReadOnlyFile) {
  // owner_read alone does not stop root from writing, so the append would succeed and the check
  // would not hold.
  if (geteuid() == 0) GTEST_SKIP() << "root can write read-only files";
  dv::test::TempDir tmp;
  fs::create_directories(tmp.path() / "logs");
  const fs::path log = tmp.path() / "logs" / "rostavo.log";
  std::ofstream(log) << "";
  fs::permissions(log, fs::perms::owner_read);
  dv::append_log(tmp.path(), "lost");
  // The line is dropped, so the file keeps its empty content.
  EXPECT_EQ(read_all(log), "");
}

TEST(AppendLog, IgnoresAFullDisk) {
  dv::test::TempDir tmp;
  fs::create_directories(tmp.path() / "logs");
  // Every write to /dev/full fails with "no space left on device".
  fs::create_symlink("/dev/full", tmp.path() / "logs" / "rostavo.log");
  dv::append_log(tmp.path(), "lost");
  // Passing means append_log returned without throwing or aborting and left the link in place.
  EXPECT_TRUE(fs::is_symlink(tmp.path() / "logs" / "rostavo.log"));
}

struct EnvCase {
  const char* userprofile;
  const char* home;
  const char* expected;
};

class DocumentsFallback : public ::testing::TestWithParam<EnvCase> {};

// A nullptr field clears that variable. The cases show the order: USERPROFILE, then HOME, then
// ".". A value with malformed UTF-8 is skipped as if unset, and a valid multibyte sequence is kept
// byte for byte.
TEST_P(DocumentsFallback, FollowsUserProfileThenHomeThenCurrentFolder) {
  const EnvCase c = GetParam();
  dv::test::ScopedEnv profile("USERPROFILE", c.userprofile);
  dv::test::ScopedEnv home("HOME", c.home);
  EXPECT_EQ(dv::documents_dir(), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentsFallback,
                         ::testing::Values(EnvCase{"/p", "/h", "/p/Documents"}, EnvCase{nullptr, "/h", "/h/Documents"},
                                           EnvCase{nullptr, nullptr, "."},
                                           EnvCase{"/bad\xff", "/h", "/h/Documents"},
                                           EnvCase{"/bad\xff", "/bad\xfe", "."},
                                           // an overlong form, a surrogate and a code point past U+10FFFF
                                           EnvCase{"/bad\xc0\xaf", "/h", "/h/Documents"},
                                           EnvCase{"/bad\xed\xa0\x80", "/h", "/h/Documents"},
                                           EnvCase{"/bad\xf4\x90\x80\x80", "/h", "/h/Documents"},
                                           EnvCase{"/caf\xc3\xa9", "/h", "/caf\xc3\xa9/Documents"}));

// A platform folder that is given is returned unchanged. With nullopt the lookup falls back to the
// environment, here HOME, because USERPROFILE is cleared.
TEST(DocumentsFolder, PrefersThePlatformFolder) {
  EXPECT_EQ(dv::find_documents_folder(fs::path("/x/Documents")), fs::path("/x/Documents"));
  dv::test::ScopedEnv profile("USERPROFILE", nullptr);
  dv::test::ScopedEnv home("HOME", "/h");
  EXPECT_EQ(dv::find_documents_folder(std::nullopt), fs::path("/h/Documents"));
}

}  // namespace
