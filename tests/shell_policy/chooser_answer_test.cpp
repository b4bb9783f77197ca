// What the file chooser answers the page: every path exactly as chosen, or a refusal that names
// the folder whose name could not come back unchanged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/policy/chooser_answer.hpp"

namespace dv::shell {
namespace {

// The paths the page would send back: the answer's JSON read as the page's bridge reads it.
std::vector<std::string> paths_back(const ChooserAnswer& answer) {
  const nlohmann::json value = nlohmann::json::parse(answer.json);
  if (value.is_null()) return {};
  if (value.is_string()) return {value.get<std::string>()};
  return value.get<std::vector<std::string>>();
}

// What exists on the disk of these tests: every path but those under "/gone" and "/media/usb-caf\uFFFD".
bool exists(const std::string& path) {
  return path.rfind("/gone", 0) != 0 && path.rfind("/media/usb-caf\xef\xbf\xbd", 0) != 0 && path.find("/new") == std::string::npos;
}

TEST(ChooserAnswer, APathComesBackExactlyAsChosenOrIsRefusedNamingTheFolder) {
  const struct {
    std::vector<std::string> chosen;
    bool multiple;
    bool saving;
    const char* unusable;  // empty: answered
    bool unusable_is_chosen;
  } cases[] = {
      {{"/media/usb-caf\xc3\xa9"}, false, false, "", false},
      {{"/media/usb-caf\xc3\xa9/backup.sqlite", "/home/a/b c/\xe2\x80\xa8x.sqlite"}, true, false, "", false},
      {{}, false, false, "", false},
      {{"/media/usb-caf\xe9"}, false, false, "/media/usb-caf\xe9", true},                      // Latin-1 é, its own bytes
      {{"/media/usb-caf\xe9/backups/copy.sqlite"}, false, false, "/media/usb-caf\xe9", false},  // on the way
      {{"/media/ok/b\xe9.sqlite"}, false, false, "/media/ok/b\xe9.sqlite", true},
      {{"/media/ok", "/media/x\xc0\xaf/y"}, true, false, "/media/x\xc0\xaf", false},           // overlong "/"
      {{"/media/\xed\xa0\x80/y"}, false, false, "/media/\xed\xa0\x80", false},                  // a surrogate
      // GTK went to the folder by its display name: a folder that does not exist, with U+FFFD.
      {{"/media/usb-caf\xef\xbf\xbd"}, false, false, "/media/usb-caf\xef\xbf\xbd", true},
      {{"/media/usb-caf\xef\xbf\xbd/March.pdf"}, false, true, "/media/usb-caf\xef\xbf\xbd", false},
      // U+FFFD in the name of something that exists, or of a new file to save, is a name like any other.
      {{"/media/ok/\xef\xbf\xbd"}, false, false, "", false},
      {{"/media/ok/new-\xef\xbf\xbd.pdf"}, false, true, "", false},
      // A folder that is gone, without U+FFFD, is passed on as chosen.
      {{"/gone/x"}, false, false, "", false},
  };
  for (const auto& c : cases) {
    const ChooserAnswer answer = chooser_answer(c.chosen, c.multiple, c.saving, &exists);
    EXPECT_EQ(answer.unusable, c.unusable);
    if (answer.unusable.empty()) {
      EXPECT_EQ(paths_back(answer), c.chosen) << answer.json;
      if (!c.multiple && c.chosen.size() == 1) EXPECT_EQ(nlohmann::json::parse(answer.json).type(), nlohmann::json::value_t::string);
    } else {
      EXPECT_TRUE(answer.json.empty()) << "nothing is answered in an altered form";
      EXPECT_EQ(answer.unusable_is_chosen, c.unusable_is_chosen) << c.unusable;
    }
  }
  EXPECT_EQ(chooser_answer({}, true, false, &exists).json, "[]");
  EXPECT_EQ(chooser_answer({}, false, false, &exists).json, "null");
}

TEST(ChooserAnswer, TheMessageNamesTheFolderOrTheFile) {
  EXPECT_EQ(unusable_name_message("/media/usb-caf\xef\xbf\xbd", true),
            "Dovanta cannot use the folder \u201c/media/usb-caf\uFFFD\u201d: its name is not valid UTF-8 text, so the "
            "program could not find it again by that name. Rename the folder, or choose another one.");
  EXPECT_NE(unusable_name_message("b\xef\xbf\xbd.sqlite", false).find("the file \u201c"), std::string::npos);
}

}  // namespace
}  // namespace dv::shell
