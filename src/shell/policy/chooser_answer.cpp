#include "shell/policy/chooser_answer.hpp"

#include <nlohmann/json.hpp>

#include "base/utf8_text.hpp"

namespace dv::shell {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The end of the first '/'-separated name of `path` that cannot be used: one that is not valid
// UTF-8, or a folder that does not exist and holds U+FFFD, which stands for a name that was not;
// npos for none.
std::size_t end_of_unusable_name(std::string_view path, bool new_name,
                                 const std::function<bool(const std::string&)>& exists) {
  bool existing = true;  // every name so far names something
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    if (!is_valid_utf8(name)) return end;
    const bool last = end == path.size();
    if (existing && !name.empty() && !(last && new_name)) {
      existing = exists(std::string(path.substr(0, end)));
      if (!existing && name.find(kReplacementCharacter) != std::string_view::npos) return end;
    }
    start = end + 1;
  }
  return std::string_view::npos;
}

}  // namespace

ChooserAnswer chooser_answer(const std::vector<std::string>& paths, bool multiple, bool new_name,
                             const std::function<bool(const std::string&)>& exists) {
  for (const std::string& path : paths) {
    const std::size_t end = end_of_unusable_name(path, new_name, exists);
    if (end != std::string_view::npos) return ChooserAnswer{"", path.substr(0, end), end == path.size()};
  }
  nlohmann::json answer = nullptr;
  if (multiple) {
    answer = paths;
  } else if (!paths.empty()) {
    answer = paths.front();
  }
  return ChooserAnswer{answer.dump(), "", false};
}

std::string unusable_name_message(std::string_view display_name, bool folder) {
  const std::string kind = folder ? "folder" : "file";
  return "Dovanta cannot use the " + kind + " \u201c" + std::string(display_name) +
         "\u201d: its name is not valid UTF-8 text, so the program could not find it again by that name. "
         "Rename the " + kind + ", or choose another one.";
}

}  // namespace dv::shell
