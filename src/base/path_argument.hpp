// Paths that the page sends, checked before the file system or SQLite sees them.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace dv {

inline constexpr const char* kPathHoldsNul = "That path contains a NUL character.";

// True when the text holds a NUL character: the system would cut the path there and act on
// another file or folder than the one named.
bool holds_nul(std::string_view text);

// The path for the file system: refused when it holds a NUL character, and made absolute (from
// the working folder) so that no relative name beginning "file:" is ever read as a URI.
Result<std::filesystem::path> path_argument(std::string_view text);

// True when the text is empty or only Unicode white space (the White_Space property: ASCII
// blanks and controls, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000). Text that is not valid UTF-8 is not blank.
bool blank_text(std::string_view text);

}  // namespace dv
