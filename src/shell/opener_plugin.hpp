// The opener plugin: opens web, mail and telephone addresses and saved files with the
// system's default programs, and shows a file in its folder. Blocking (a launch or a short
// D-Bus call); every failure is one line of text.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace dv::shell {

// What the opener may open or show: the files directly in the data folder (added at start)
// and every PDF the program has written (each file itself, added when it is written; the other
// files of its folder stay out). Thread-safe.
class PathScope {
 public:
  void allow_folder(const std::filesystem::path& folder);
  // The file by its name in its folder as that folder resolves now; a link at the name (now or
  // put there later) is not followed, so it leads nowhere allowed.
  void allow_file(const std::filesystem::path& file);
  // True when `path` is absolute and, with every symbolic link and "." or ".." resolved,
  // names an entry directly inside one of the allowed folders (also resolved) or an allowed file.
  bool permits(const std::filesystem::path& path) const;
  // The resolved path when `permits` would admit it, from the one resolution that was checked;
  // none otherwise. Whatever is opened must be this path, not `path` resolved again.
  std::optional<std::filesystem::path> resolve(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> folders_;
  std::vector<std::filesystem::path> files_;
};

// What actually starts programs; tests replace it to see what would be launched.
struct Launcher {
  // Opens a URI (a URL, or a file:// URI) with its default handler.
  std::function<Status(const std::string& uri)> open_uri;
  // Shows the files (file:// URIs) selected in the file manager.
  std::function<Status(const std::vector<std::string>& file_uris)> show_items;
};

// The system launcher: GIO's default handlers, and the desktop file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems), falling back to opening the first file's folder.
const Launcher& system_launcher();

// Opens an http, https, mailto or tel URL (scheme compared case-insensitively on the parsed
// URL); every other scheme is refused.
Status open_url(std::string_view url, const Launcher& launcher = system_launcher());
// Opens a file inside the path scope with its default program.
Status open_path(const PathScope& scope, std::string_view path, const Launcher& launcher = system_launcher());
// Shows files inside the path scope selected in their folder.
Status reveal_item_in_dir(const PathScope& scope, const std::vector<std::string>& paths,
                          const Launcher& launcher = system_launcher());

// The page-facing commands: "open_url" {url}, "open_path" {path}, "reveal_item_in_dir"
// {paths: [path, ...]} (a single {path} is accepted too). Returns the reply's JSON text
// ("null"), or one line of rejection text. An unknown command is rejected.
Result<std::string> opener_command(std::string_view command, std::string_view args_json, const PathScope& scope,
                                   const Launcher& launcher = system_launcher());

}  // namespace dv::shell
