// The desktop shell: GTK window `main` with its web view, the asset protocol, the page bridge
// and the plugins. This header is free of GTK; everything GTK lives in the .cpp files.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_port.hpp"
#include "base/pdf_jobs.hpp"
#include "base/result.hpp"
#include "config/app_context.hpp"
#include "shell/policy/permissions.hpp"
#include "shell/policy/plugin_router.hpp"

namespace dv {
class ShowRequestServer;
}

namespace dv::shell {

struct ShellOptions {
  // Lets WebKitWebDriver drive the window (tests only).
  bool automation = false;
  // One loopback server added to the HTTP scope; only ever set together with `automation`.
  std::optional<LoopbackTestScope> http_test_scope;
  // Where later starts ask this program to show its window; none when it could not listen. The
  // shell brings the window to the front for each request and stops answering once its close
  // has begun.
  ShowRequestServer* show_requests = nullptr;
  // The Save as PDF commands under way: a close lets them end before the window goes. Must
  // outlive the shell; none where there is nothing to wait for.
  PdfJobs* pdf_jobs = nullptr;
};

// Connects GTK to the display; fails with the shell's description when there is none.
Status open_display();

// The user's Documents folder: the desktop's XDG documents folder, else the fallbacks.
std::filesystem::path documents_folder();

// Tells the user that the program already runs (a message box; standard error without a display).
void tell_already_running();

// Tells the user why the program cannot start (standard error, and a message box when there is
// a display).
void tell_cannot_start(const std::string& why);

// A start that waits for the running program before it can run. Runs `wait` on a thread of its
// own and returns once `wait` has returned, keeping the display's events going meanwhile (call it
// after open_display). `wait` is handed `show_notice`, which it may call from its thread any
// number of times: from the first call until the wait ends a small window says `notice`; and
// `cancelled`, which turns true when the user closes that window or presses its Cancel button.
void wait_with_notice(const std::string& notice,
                      const std::function<void(const std::function<void()>& show_notice,
                                               const std::atomic<bool>& cancelled)>& wait);

class MainWindow;

class Shell {
 public:
  struct Impl;
  explicit Shell(std::unique_ptr<Impl> impl);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Runs the event loop for `app`, which must outlive it. When the loop is ready: the window
  // `main` is created (it starts loading the page), then `app` is set up, then it gets Ready;
  // the page's calls that are no plugin's go to `app`. Returns after the window has closed and
  // `app` has had Exit.
  void run(Application& app);

 private:
  std::unique_ptr<Impl> impl_;
};

class ShellBuilder {
 public:
  // The plugin commands that run on the worker pool are posted to `worker_pool`, which must
  // outlive the built shell.
  ShellBuilder(ShellOptions options, WorkerPool& worker_pool);
  ~ShellBuilder();

  ShellBuilder& plugin(Plugin plugin);

  // The shell's window (ask before build()), empty until the loop creates it; it lives as long as
  // the built shell.
  const MainWindow& main_window() const;

  // Builds the shell from the context: GTK, the web context with the asset protocol, the
  // bridge and the page scripts. Fails with the shell's description (for example when there
  // is no display).
  Result<std::unique_ptr<Shell>> build(const config::AppContext& context);

 private:
  // The shell's state from the start, so that the plugins can be given its window.
  std::unique_ptr<Shell::Impl> impl_;
};

}  // namespace dv::shell
