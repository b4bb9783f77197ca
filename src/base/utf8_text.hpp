// Paths and other byte strings as the UTF-8 text that the replies carry.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dv {

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The character at byte `i` of `bytes`: its code point and byte length where the bytes there are
// valid UTF-8; otherwise `valid` is false and `length` counts the bytes (at least one) that do not
// form a character.
struct Utf8Char {
  char32_t code;
  std::size_t length;
  bool valid;
};
Utf8Char utf8_char_at(std::string_view bytes, std::size_t i);

// The text as valid UTF-8: every byte sequence that is not valid UTF-8 becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A path as text for the page (lossy_utf8 of its bytes).
std::string path_text(const std::filesystem::path& path);

}  // namespace dv
