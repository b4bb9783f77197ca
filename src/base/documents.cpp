/*
 * Works out the user's Documents folder: a non-empty path from the platform wins, then USERPROFILE
 * or HOME with "Documents" appended, then the current folder.
 */
#include "base/documents.hpp"

#include <cstdlib>
#include <string_view>

#include "base/utf8_text.hpp"

namespace dv {
namespace {

// A variable that is missing or not valid UTF-8 counts as absent.
std::optional<std::filesystem::path> unicode_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::filesystem::path documents_dir() {
  if (auto profile = unicode_env("USERPROFILE")) return *profile / "Documents";
  if (auto home = unicode_env("HOME")) return *home / "Documents";
  return ".";
}

std::filesystem::path find_documents_folder(const std::optional<std::filesystem::path>& platform_documents) {
  // An optional that holds an empty path counts as none and falls through to the environment.
  if (platform_documents && !platform_documents->empty()) return *platform_documents;
  return documents_dir();
}

}  // namespace dv
