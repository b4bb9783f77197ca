/*
 * Checks and carries out the page's requests to open a URL, open a file, or show files in their
 * folder. opener_command parses the JSON arguments and sends each command to open_url, open_path
 * or reveal_item_in_dir. The path commands pass every path through resolve_in_scope, which asks
 * PathScope::resolve once and uses that resolved path from then on. The URL command checks the
 * parsed URL against the configured pattern list. Programs are started only through the Launcher
 * passed in, which system_launcher binds to GIO's default handler and a D-Bus call to the file
 * manager; a failure comes back as one line of text, a success as the JSON text "null".
 */
#include "shell/opener_plugin.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "config/app_config.hpp"
#include "base/path_argument.hpp"
#include "shell/policy/url_scope.hpp"

namespace dv::shell {
namespace fs = std::filesystem;
namespace {

// In milliseconds: a file manager that never answers ShowItems blocks the calling thread for at
// most three seconds before the folder fallback runs.
constexpr int kDbusTimeoutMs = 3000;

// A GError's message as one line.
std::string one_line(const GError* error, std::string_view fallback) {
  // The fallback covers a failure that left no GError or one without a message.
  std::string text = error != nullptr && error->message != nullptr ? error->message : std::string(fallback);
  // Keeps every failure one line: "a\nb" becomes "a b".
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

// Frees whatever GError a GLib call stored in `error` when the holder leaves scope, so each early
// return releases it.
struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error != nullptr) g_error_free(error);
  }
};

Status launch_default(const std::string& uri) {
  ErrorHolder holder;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &holder.error)) {
    return fail(one_line(holder.error, "No program could open it."));
  }
  return {};
}

Result<std::string> file_uri(const fs::path& path) {
  ErrorHolder holder;
  // GLib allocates the URI; it is copied into a std::string and freed before returning, and on
  // failure the GError text explains why.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &holder.error);
  if (uri == nullptr) return fail(one_line(holder.error, "The path cannot be turned into a URI."));
  std::string text(uri);
  g_free(uri);
  return text;
}

// Whether a session bus can be reached without GIO starting one of its own: an address in
// the environment, or the per-user socket of the desktop session.
bool session_bus_present() {
  // A non-empty address counts as present without checking that anything listens there.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  // The error_code overload makes an unreadable runtime folder count as absent instead of
  // throwing.
  return runtime != nullptr && *runtime != '\0' && fs::exists(fs::path(runtime) / "bus", ec);
}

Status show_with_file_manager(const std::vector<std::string>& file_uris) {
  // Any failure here, including no bus at all, makes show_items_or_open_folder fall back to
  // opening the first file's folder.
  if (!session_bus_present()) return fail("No session bus.");
  ErrorHolder holder;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &holder.error);
  if (bus == nullptr) return fail(one_line(holder.error, "No session bus."));
  GVariantBuilder uris;
  // The URIs go into an "as" array; g_variant_new("(ass)", ...) consumes the builder and adds an
  // empty second string.
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const std::string& uri : file_uris) g_variant_builder_add(&uris, "s", uri.c_str());
  GVariant* result = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kDbusTimeoutMs, nullptr,
      &holder.error);
  // The connection is released right after the call, whether or not a reply came.
  g_object_unref(bus);
  if (result == nullptr) return fail(one_line(holder.error, "The file manager did not answer."));
  // The reply's contents are unused; only whether one arrived matters.
  g_variant_unref(result);
  return {};
}

Status show_items_or_open_folder(const std::vector<std::string>& file_uris) {
  if (file_uris.empty()) return fail("No file to show.");
  if (show_with_file_manager(file_uris)) return {};
  // Without a file manager on the bus, open the first file's folder instead.
  GFile* file = g_file_new_for_uri(file_uris.front().c_str());
  GFile* parent = g_file_get_parent(file);
  g_object_unref(file);
  // With several files in different folders, only the first file's folder is opened.
  if (parent == nullptr) return fail("The file has no folder.");
  gchar* parent_uri = g_file_get_uri(parent);
  g_object_unref(parent);
  const std::string uri(parent_uri);
  g_free(parent_uri);
  return launch_default(uri);
}

// The resolved form of a path the page sent, when the scope admits it. The path is resolved
// once: what is opened is what the scope admitted, even when a link on the way changes.
Result<fs::path> resolve_in_scope(const PathScope& scope, std::string_view text) {
  // A path text holding a NUL byte is refused before any fs::path is built from it.
  if (holds_nul(text)) return fail(kPathHoldsNul);
  const fs::path path(text);
  // Refused here although resolve would refuse it too, so the message names the real cause.
  if (text.empty() || !path.is_absolute()) return fail("The path must be absolute.");
  std::optional<fs::path> resolved = scope.resolve(path);
  if (!resolved) return fail("The path is outside the folders the opener may use.");
  std::error_code ec;
  // weakly_canonical accepts a missing last component, so a missing file in an allowed folder
  // passes resolve and is caught here; an entry that cannot be checked also counts as missing.
  if (!fs::exists(*resolved, ec)) return fail("The file does not exist.");
  return *resolved;
}

// Any "with" value other than JSON null is refused, even an empty string; {"with": null} or no key
// at all passes.
Status refuse_named_program(const nlohmann::json& args) {
  if (const auto with = args.find("with"); with != args.end() && !with->is_null()) {
    return fail("Opening with a named program is not supported.");
  }
  return {};
}

Result<std::string> string_arg(const nlohmann::json& args, const char* name) {
  const auto it = args.find(name);
  // A missing key or a non-string value, such as {"url": 5}, gives "The argument url must be a
  // text."
  if (it == args.end() || !it->is_string()) return fail(std::string("The argument ") + name + " must be a text.");
  return it->get<std::string>();
}

Result<std::vector<std::string>> paths_arg(const nlohmann::json& args) {
  // "paths" wins when present: an empty or non-array value fails instead of falling back to
  // "path".
  if (const auto paths = args.find("paths"); paths != args.end()) {
    if (!paths->is_array() || paths->empty()) return fail("The argument paths must be a list of texts.");
    std::vector<std::string> list;
    for (const auto& item : *paths) {
      if (!item.is_string()) return fail("The argument paths must be a list of texts.");
      list.push_back(item.get<std::string>());
    }
    return list;
  }
  // Without "paths", {"path": "/a"} becomes the list ["/a"]; a bad single path still reports the
  // "paths" message.
  auto single = string_arg(args, "path");
  if (!single) return fail("The argument paths must be a list of texts.");
  return std::vector<std::string>{*single};
}

Result<std::string> as_reply(const Status& status) {
  if (!status) return fail(status.error());
  return std::string("null");
}

}  // namespace

// Folders are stored as given, unresolved, because resolve resolves each one at every check; an
// empty path and a duplicate are ignored.
void PathScope::allow_folder(const fs::path& folder) {
  if (folder.empty()) return;
  std::lock_guard lock(mutex_);
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(folder);
}

void PathScope::allow_file(const fs::path& file) {
  // Relative paths and names ending in "." or ".." are refused, since their resolved form would
  // not be the name given.
  if (file.empty() || !file.is_absolute() || file.filename() == "." || file.filename() == "..") return;
  // The folder resolved, the name as given: a link put at the name is not followed to a file the
  // program never wrote.
  std::error_code ec;
  // Only the parent is resolved: if /home/u/out is a link to /data, /home/u/out/a.pdf is stored as
  // /data/a.pdf, with a.pdf itself left unresolved.
  const fs::path resolved = fs::weakly_canonical(file.parent_path(), ec) / file.filename();
  // A parent that cannot be resolved leaves the file out, without an error.
  if (ec) return;
  std::lock_guard lock(mutex_);
  if (std::find(files_.begin(), files_.end(), resolved) == files_.end()) files_.push_back(resolved);
}

std::optional<fs::path> PathScope::resolve(const fs::path& path) const {
  if (path.empty() || !path.is_absolute()) return std::nullopt;
  std::error_code ec;
  // This follows every link, the last name included, so a link placed at an allowed file's name
  // resolves elsewhere and no longer matches files_.
  fs::path resolved = fs::weakly_canonical(path, ec);
  // A result with no file name, such as "/", is refused.
  if (ec || !resolved.has_filename()) return std::nullopt;
  const fs::path parent = resolved.parent_path();
  std::lock_guard lock(mutex_);
  if (std::find(files_.begin(), files_.end(), resolved) != files_.end()) return resolved;
  // Folders are resolved at each check, so a folder that is itself reached through a link
  // compares by where it really is.
  const bool in_folder = std::any_of(folders_.begin(), folders_.end(), [&](const fs::path& folder) {
    std::error_code folder_ec;
    const fs::path real_folder = fs::weakly_canonical(folder, folder_ec);
    // A folder that no longer resolves matches nothing.
    return !folder_ec && real_folder == parent;
  });
  if (!in_folder) return std::nullopt;
  return resolved;
}

bool PathScope::permits(const fs::path& path) const { return resolve(path).has_value(); }

const Launcher& system_launcher() {
  // Built once on the first call; the two functions are this file's GIO and D-Bus helpers.
  static const Launcher launcher{launch_default, show_items_or_open_folder};
  return launcher;
}

Status open_url(std::string_view url, const Launcher& launcher) {
  auto parsed = parse_url(url);
  if (!parsed) return fail("The address is not a valid URL.");
  const auto& scope = config::opener_url_scope();
  // Any one matching pattern admits the URL; an empty pattern list refuses every URL.
  if (!std::any_of(scope.begin(), scope.end(), [&](const std::string& p) { return url_matches_pattern(*parsed, p); })) {
    return fail("The opener may not open this kind of address.");
  }
  // The launched text is the parsed URL written out again, the same form the patterns were checked
  // against.
  return launcher.open_uri(parsed->to_string());
}

Status open_path(const PathScope& scope, std::string_view path, const Launcher& launcher) {
  auto resolved = resolve_in_scope(scope, path);
  if (!resolved) return fail(resolved.error());
  std::error_code ec;
  // Checked on the resolved path, so folders and other non-regular entries are refused even when
  // the scope admits them.
  if (!fs::is_regular_file(*resolved, ec)) return fail("Only files can be opened.");
  auto uri = file_uri(*resolved);
  if (!uri) return fail(uri.error());
  return launcher.open_uri(*uri);
}

Status reveal_item_in_dir(const PathScope& scope, const std::vector<std::string>& paths, const Launcher& launcher) {
  if (paths.empty()) return fail("No file to show.");
  std::vector<std::string> uris;
  // The first path that fails ends the call; nothing is shown until every path has resolved.
  for (const std::string& path : paths) {
    auto resolved = resolve_in_scope(scope, path);
    if (!resolved) return fail(resolved.error());
    auto uri = file_uri(*resolved);
    if (!uri) return fail(uri.error());
    uris.push_back(std::move(*uri));
  }
  return launcher.show_items(uris);
}

Result<std::string> opener_command(std::string_view command, std::string_view args_json, const PathScope& scope,
                                   const Launcher& launcher) {
  // With exceptions off, malformed JSON yields a discarded value instead of throwing; a valid
  // array or string is refused as well.
  const nlohmann::json args = nlohmann::json::parse(args_json, nullptr, false);
  if (args.is_discarded() || !args.is_object()) return fail("The opener arguments must be an object.");
  if (command == "open_url") {
    if (Status s = refuse_named_program(args); !s) return fail(s.error());
    auto url = string_arg(args, "url");
    if (!url) return fail(url.error());
    return as_reply(open_url(*url, launcher));
  }
  if (command == "open_path") {
    if (Status s = refuse_named_program(args); !s) return fail(s.error());
    auto path = string_arg(args, "path");
    if (!path) return fail(path.error());
    return as_reply(open_path(scope, *path, launcher));
  }
  // Unlike the other two commands, this one ignores a "with" argument.
  if (command == "reveal_item_in_dir") {
    auto paths = paths_arg(args);
    if (!paths) return fail(paths.error());
    return as_reply(reveal_item_in_dir(scope, *paths, launcher));
  }
  return fail("The opener has no such command.");
}

}  // namespace dv::shell
