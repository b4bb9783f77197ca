// The program entry: registers the plugins with the shell, builds the compiled-in context on a
// thread of its own, and runs the event loop for the application.
#include "main/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/data_folder.hpp"
#include "base/instance_lock.hpp"
#include "base/second_start.hpp"
#include "base/show_requests.hpp"
#include "base/worker_pool.hpp"
#include "config/app_context.hpp"
#include "main/desktop_app.hpp"
#include "main/desktop_pdf_host.hpp"
#include "shell/builtin_plugins.hpp"
#include "shell/large_stack_thread.hpp"
#include "shell/shell.hpp"

namespace dv {

namespace {

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(101);
}

// --automation lets WebKitWebDriver drive the window. --test-http-scope=<loopback URL> adds one
// loopback server to the HTTP scope and is honoured only together with --automation.
shell::ShellOptions read_options(int argc, char** argv) {
  shell::ShellOptions options;
  std::optional<std::string> test_scope;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    constexpr std::string_view kScopeFlag = "--test-http-scope=";
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg.substr(0, kScopeFlag.size()) == kScopeFlag) {
      test_scope = std::string(arg.substr(kScopeFlag.size()));
    }
  }
  if (test_scope) {
    if (!options.automation) {
      std::fputs("--test-http-scope is ignored without --automation\n", stderr);
    } else if (auto scope = shell::LoopbackTestScope::for_automation(*test_scope)) {
      options.http_test_scope = std::move(*scope);
    } else {
      std::fprintf(stderr, "--test-http-scope ignored: %s\n", scope.error().c_str());
    }
  }
  return options;
}

config::AppContext build_context_or_exit() {
  std::optional<config::AppContext> context;
  auto outcome = shell::run_on_thread_with_stack(shell::kContextThreadStack, "gen-app-context",
                                                 [&context] { context = config::build_app_context(); });
  if (!outcome) fatal("unable to create thread with 8MiB stack: " + outcome.error());
  if (!outcome->completed || !context) {
    fatal("the generated application context panicked during its creation");
  }
  return std::move(*context);
}

// Where later starts reach the holder of `lock`; none without a private folder for it.
std::optional<std::filesystem::path> show_socket_of(const InstanceLock& lock) {
  if (!lock.identity()) return std::nullopt;
  const Result<std::filesystem::path> folder = private_socket_folder();
  if (!folder) {
    std::fprintf(stderr, "no private folder for the program's socket: %s\n", folder.error().c_str());
    return std::nullopt;
  }
  return show_socket_path(*folder, *lock.identity());
}

// Runs before anything of the data folder is read. Another program on it is asked to show its
// window (this start then ends without touching the folder) or, while it is closing, waited for;
// without a lock the user is told why and the program ends.
void hold_lock_or_exit(InstanceLock& lock, const std::optional<std::filesystem::path>& socket) {
  if (lock.state() == InstanceLock::State::HeldElsewhere) {
    const SecondStart outcome = settle_second_start(lock, socket, {}, [] {
      std::fputs("Dovanta is closing; this start waits for it to end.\n", stderr);
    });
    if (outcome == SecondStart::Shown) std::exit(0);
    if (outcome == SecondStart::GiveUp && lock.state() != InstanceLock::State::Unavailable) {
      shell::tell_already_running();
      std::exit(0);
    }
  }
  if (lock.state() == InstanceLock::State::Unavailable) {
    shell::tell_cannot_start(lock.error());
    std::exit(1);
  }
}

// Later starts find this program here; without a folder or socket for it the program runs all
// the same, and a later start says that it is already running.
std::unique_ptr<ShowRequestServer> serve_show_requests(const std::optional<std::filesystem::path>& socket) {
  if (!socket) return nullptr;
  auto server = ShowRequestServer::start(*socket);
  if (!server) {
    std::fprintf(stderr, "later starts cannot reach this program: %s\n", server.error().c_str());
    return nullptr;
  }
  return std::move(*server);
}

}  // namespace

int run(int argc, char** argv) {
  shell::ShellOptions options = read_options(argc, argv);
  // Without a display nothing can run: the data folder is not even looked at.
  if (Status display = shell::open_display(); !display) fatal("failed to start Dovanta: " + display.error());
  const std::filesystem::path data_folder = shell::documents_folder() / kDataFolderName;
  InstanceLock lock(data_folder);  // held until the process ends
  const std::optional<std::filesystem::path> socket = show_socket_of(lock);
  hold_lock_or_exit(lock, socket);
  std::unique_ptr<ShowRequestServer> show_requests = serve_show_requests(socket);
  options.show_requests = show_requests.get();
  const shell::LoopbackTestScope* http_test_scope = options.http_test_scope ? &*options.http_test_scope : nullptr;

  // The pool for work that must not block the main thread: the PDF wait, HTTP requests, the
  // opener. The folders and files the opener may open: the data folder and every PDF written.
  // Both live until the process ends: the program leaves through exit, never by returning from
  // here, so a worker still blocked in a long wait when the window closes is not waited for.
  WorkerPool worker_pool(4);
  shell::PathScope opener_scope;
  shell::ShellBuilder builder(options, worker_pool);
  builder.plugin(shell::dialog_plugin(builder.main_window()))
      .plugin(shell::http_plugin(http_test_scope))
      .plugin(shell::opener_plugin(opener_scope));
  // save_schedule_pdf prints the window's page through the web view.
  auto app = std::make_unique<DesktopApp>(worker_pool, opener_scope,
                                          desktop_pdf_host(builder.main_window(), opener_scope),
                                          lock.data_folder_is_new());

  const config::AppContext context = build_context_or_exit();
  auto shell = builder.build(context);
  if (!shell) fatal("failed to start Dovanta: " + shell.error());
  (*shell)->run(*app);
  // Close the database cleanly before the process ends (exit skips this function's locals); the
  // socket file goes last, with nothing left to do but end.
  app.reset();
  show_requests.reset();
  std::fflush(nullptr);
  std::exit(0);
}

}  // namespace dv
