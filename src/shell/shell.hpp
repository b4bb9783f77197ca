// The desktop shell: GTK window `main` with its web view, the asset protocol, the page bridge
// and the plugins. This header is free of GTK; everything GTK lives in the .cpp files.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/app_port.hpp"
#include "base/result.hpp"
#include "config/app_context.hpp"
#include "shell/policy/permissions.hpp"
#include "shell/policy/plugin_router.hpp"

namespace dv::shell {

struct ShellOptions {
  // Lets WebKitWebDriver drive the window (tests only).
  bool automation = false;
  // One loopback server added to the HTTP scope; only ever set together with `automation`.
  std::optional<LoopbackTestScope> http_test_scope;
  // A listening socket on which later starts ask this program to show its window; -1 for none.
  int show_request_socket = -1;
};

// The user's Documents folder: the desktop's XDG documents folder, else the fallbacks.
std::filesystem::path documents_folder();

// Tells the user that the program already runs (a message box; standard error without a display).
void tell_already_running();

using SetupHook = std::function<void(const std::filesystem::path& documents)>;
using InvokeHandler = std::function<bool(std::string_view command, std::string_view args_json, const Responder&)>;
using RunEventHandler = std::function<void(RunEvent)>;

class Shell {
 public:
  struct Impl;
  explicit Shell(std::unique_ptr<Impl> impl);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Runs the event loop. When it is ready: the window `main` is created (it starts loading the
  // page), then the setup hook runs, then `on_event` gets Ready. Returns after the window has
  // closed and `on_event` has had Exit.
  void run(const RunEventHandler& on_event);

 private:
  std::unique_ptr<Impl> impl_;
};

class ShellBuilder {
 public:
  explicit ShellBuilder(ShellOptions options);

  ShellBuilder& plugin(Plugin plugin);
  ShellBuilder& setup_hook(SetupHook hook);
  ShellBuilder& invoke_handler(InvokeHandler handler);

  // Builds the shell from the context: GTK, the web context with the asset protocol, the
  // bridge and the page scripts. Fails with the shell's description (for example when there
  // is no display).
  Result<std::unique_ptr<Shell>> build(const config::AppContext& context);

 private:
  ShellOptions options_;
  std::vector<Plugin> plugins_;
  SetupHook setup_hook_;
  InvokeHandler invoke_handler_;
};

}  // namespace dv::shell
