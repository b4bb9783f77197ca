// What the file chooser answers the page. A chosen path travels to the page as JSON text and
// comes back as a command's argument; only a path whose bytes are valid UTF-8 makes that journey
// unchanged. A folder whose name is not (usb-caf\xe9) reaches the chooser's answer either with its
// own bytes or, when GTK went there by its display name, as a path to a folder that does not exist
// (usb-caf\uFFFD); a copy would then go to a new folder of that name. Both are refused instead of
// being answered.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dv::shell {

struct ChooserAnswer {
  // The reply's JSON text: null, the one path, or the list of paths. Empty when refused.
  std::string json;
  // Refused: the chosen path up to and including the name that cannot be used (the folder, or
  // the file itself, that cannot be named to the page).
  std::string unusable;
  // Whether `unusable` is the chosen item itself rather than a folder on its way.
  bool unusable_is_chosen = false;
};

// The answer for the paths the user accepted (none: cancelled); `multiple` answers a list.
// `exists` tells whether a path names anything; `new_name` when the last name of each path may
// name a file that does not exist yet (the save chooser).
ChooserAnswer chooser_answer(const std::vector<std::string>& paths, bool multiple, bool new_name,
                             const std::function<bool(const std::string&)>& exists);

// The message that tells the user why: `display_name` is the unusable part in the system's
// display form; `folder` when it names a folder.
std::string unusable_name_message(std::string_view display_name, bool folder);

}  // namespace dv::shell
