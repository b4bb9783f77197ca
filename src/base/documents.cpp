#include "base/documents.hpp"

#include <cstdlib>
#include <string_view>

namespace dv {
namespace {

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (c >= 0x80) {
      if ((c >> 5) == 0x6) extra = 1;
      else if ((c >> 4) == 0xE) extra = 2;
      else if ((c >> 3) == 0x1E) extra = 3;
      else return false;
    }
    if (i + extra >= text.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    }
    i += extra + 1;
  }
  return true;
}

// A variable that is missing or not valid UTF-8 counts as absent.
std::optional<std::filesystem::path> unicode_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !valid_utf8(value)) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::filesystem::path documents_dir() {
  if (auto profile = unicode_env("USERPROFILE")) return *profile / "Documents";
  if (auto home = unicode_env("HOME")) return *home / "Documents";
  return ".";
}

std::filesystem::path find_documents_folder(const std::optional<std::filesystem::path>& platform_documents) {
  if (platform_documents && !platform_documents->empty()) return *platform_documents;
  return documents_dir();
}

}  // namespace dv
