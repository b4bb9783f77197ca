/*
 * Every function here walks the bytes one step at a time through utf8_step. Validation stops at
 * the first invalid step, utf8_char_at decodes a single valid step into a code point, and
 * lossy_utf8 copies valid steps and writes one replacement for each invalid step. An invalid step
 * still moves ahead by at least one byte, so every loop over a string ends.
 */
#include "base/utf8_text.hpp"

#include <cstdint>

namespace dv {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One step over `s` at `i`: how many bytes to take and whether they form a valid character.
// An invalid sequence is consumed as its longest valid-looking prefix (at least one byte), which
// then stands for one U+FFFD.
struct Utf8Step {
  std::size_t length;
  bool valid;
};

// A lead byte outside the accepted ranges fails on its own as one byte. Only the first
// continuation byte gets a narrowed range, which is how overlong forms are rejected: E0 80 80
// fails at k=1 and gives {1, false}. A sequence cut short by the end of the string reports the
// bytes it has: F0 90 at the end gives {2, false}.
Utf8Step utf8_step(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {1, true};
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= s.size()) return {k, false};
    const unsigned char b = byte(i + k);
    const bool in_range = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!in_range) return {k, false};
  }
  return {length, true};
}

void append_lossy(std::string& out, std::string_view s, std::size_t& i) {
  const Utf8Step step = utf8_step(s, i);
  if (step.valid) out.append(s.substr(i, step.length)); else out += kReplacement;
  i += step.length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Step step = utf8_step(bytes, i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

Utf8Char utf8_char_at(std::string_view bytes, std::size_t i) {
  const Utf8Step step = utf8_step(bytes, i);
  if (!step.valid) return {0, step.length, false};
  const auto lead = static_cast<unsigned char>(bytes[i]);
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = lead & kLeadBits[step.length];
  for (std::size_t k = 1; k < step.length; ++k) code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
  return {code, step.length, true};
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Reserving the input's size fits valid text exactly, while each replacement adds bytes, so
  // input with invalid sequences can grow past the reserve.
  for (std::size_t i = 0; i < bytes.size();) append_lossy(out, bytes, i);
  return out;
}

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace dv
