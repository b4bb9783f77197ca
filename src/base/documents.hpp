// Where the user's Documents folder is.
#pragma once

#include <filesystem>
#include <optional>

namespace dv {

// The fallback: USERPROFILE/Documents, else HOME/Documents, else ".". No check that it exists.
std::filesystem::path documents_dir();

// The desktop's own Documents folder when it reports one, else documents_dir().
// `platform_documents` is what the platform layer found (none when it found nothing).
std::filesystem::path find_documents_folder(const std::optional<std::filesystem::path>& platform_documents);

}  // namespace dv
