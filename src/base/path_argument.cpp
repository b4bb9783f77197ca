/*
 * Checks text that arrives as a path or a field. path_argument refuses text holding a NUL and
 * turns a relative path into an absolute one from the working folder. blank_text walks the text
 * one UTF-8 code point at a time and calls it blank only when every point decodes and is white
 * space. The decoder and the white-space test are private helpers used only by blank_text.
 */
#include "base/path_argument.hpp"

#include <cstdint>
#include <optional>
#include <system_error>

#include "base/os_error.hpp"

namespace dv {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point at `at`, advancing past it; none for an invalid or overlong sequence.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  int length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // A two-byte lead starts at C2 because C0 and C1 could only begin an overlong form. For example,
  // C3 A9 gives length 2 and c = 0x03, and the continuation byte adds 0x29, so c = 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // This is checked before any continuation byte is read, so a sequence cut off at the end is
  // refused rather than read past the text.
  if (at + length > text.size()) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    const std::uint8_t next = byte(at + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // The table is indexed by length. For example, E0 80 80 decodes to 0, which is below 0x800, so
  // it is refused as overlong; surrogates are refused as well.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += length;
  return c;
}

}  // namespace

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Result<std::filesystem::path> path_argument(std::string_view text) {
  if (holds_nul(text)) return fail(kPathHoldsNul);
  const std::filesystem::path path(text);
  // An empty path is returned as it stands and is not made absolute.
  if (path.empty() || path.is_absolute()) return path;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return fail(os_error_text(ec));
  return absolute;
}

bool blank_text(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> c = next_code_point(text, at);
    if (!c || !is_white_space(*c)) return false;
  }
  // Empty text gives true, because the loop never runs.
  return true;
}

}  // namespace dv
