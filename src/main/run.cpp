// The program entry: registers the plugins with the shell, builds the compiled-in context on a
// thread of its own, and runs the event loop for the application.
#include "main/run.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/data_folder.hpp"
#include "base/instance_lock.hpp"
#include "base/lock_holder.hpp"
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

constexpr char kClosingNotice[] = "Dovanta is closing; this start waits for it to end.";
constexpr char kClosingStoppedAnswering[] =
    "Dovanta was closing but no longer answers, so this start ends. Start Dovanta again once it has closed.";

// The program that holds the lock never answered: "already running" only when it runs this
// program, else what holds the lock.
[[noreturn]] void tell_who_holds_and_exit(const InstanceLock& lock) {
  const std::optional<FileIdentity> identity = lock.identity();
  const std::optional<LockHolder> holder = identity ? find_lock_holder(*identity) : std::nullopt;
  if (holder && holder->this_program) {
    shell::tell_already_running();
    std::exit(0);
  }
  shell::tell_cannot_start(lock_held_message(lock.data_folder(), holder));
  std::exit(1);
}

// Settles a start that found the lock held; while the holder is closing, a window says that this
// start waits for it (standard error says so too).
SecondStart settle_with_notice(InstanceLock& lock) {
  SecondStart outcome = SecondStart::GiveUp;
  const auto wait = [&lock, &outcome](const std::function<void()>& show_notice, const std::atomic<bool>& cancelled) {
    const auto on_closing = [&show_notice] {
      std::fprintf(stderr, "%s\n", kClosingNotice);
      show_notice();
    };
    outcome = settle_second_start(lock, {}, on_closing, &cancelled);
  };
  shell::wait_with_notice(kClosingNotice, wait);
  return outcome;
}

// Runs before anything of the data folder is read. Another program on it is asked to show its
// window (this start then ends without touching the folder) or, while it is closing, waited for
// with a window that says so; without a lock the user is told why and the program ends.
void hold_lock_or_exit(InstanceLock& lock) {
  if (lock.state() == InstanceLock::State::HeldElsewhere) {
    const SecondStart outcome = settle_with_notice(lock);
    switch (outcome) {
      case SecondStart::Shown:
      case SecondStart::Cancelled:
        std::exit(0);
      case SecondStart::StoppedAnswering:
        shell::tell_cannot_start(kClosingStoppedAnswering);
        std::exit(1);
      case SecondStart::GiveUp:
        if (lock.state() == InstanceLock::State::HeldElsewhere) tell_who_holds_and_exit(lock);
        break;
      case SecondStart::RunsNow:
        break;
    }
  }
  if (lock.state() == InstanceLock::State::Unavailable) {
    shell::tell_cannot_start(lock.error());
    std::exit(1);
  }
}

// Later starts find this program at the socket beside its lock; without it the program runs all
// the same, and a later start cannot bring its window to the front.
std::unique_ptr<ShowRequestServer> serve_show_requests(const InstanceLock& lock) {
  auto server = ShowRequestServer::start(lock);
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
  hold_lock_or_exit(lock);
  const bool data_folder_is_new = lock.data_folder_is_new();
  std::unique_ptr<ShowRequestServer> show_requests = serve_show_requests(lock);
  options.show_requests = show_requests.get();
  const shell::LoopbackTestScope* http_test_scope = options.http_test_scope ? &*options.http_test_scope : nullptr;

  // The pool for work that must not block the main thread: the PDF wait, HTTP requests, the
  // opener. The folders and files the opener may open: the data folder and every PDF written.
  // Both live until the process ends: the program leaves through exit, never by returning from
  // here, so a worker still blocked in a long wait when the window closes is not waited for.
  WorkerPool worker_pool(4);
  shell::PathScope opener_scope;
  // The Save as PDF commands under way: a close waits for them, and the exit removes the new file
  // of any it can no longer wait for.
  auto pdf_jobs = std::make_shared<PdfJobs>();
  options.pdf_jobs = pdf_jobs.get();
  shell::ShellBuilder builder(options, worker_pool);
  builder.plugin(shell::dialog_plugin(builder.main_window()))
      .plugin(shell::http_plugin(http_test_scope))
      .plugin(shell::opener_plugin(opener_scope));
  // save_schedule_pdf prints the window's page through the web view.
  auto app = std::make_unique<DesktopApp>(worker_pool, opener_scope,
                                          desktop_pdf_host(builder.main_window(), opener_scope, pdf_jobs), data_folder_is_new);

  const config::AppContext context = build_context_or_exit();
  auto shell = builder.build(context);
  if (!shell) fatal("failed to start Dovanta: " + shell.error());
  (*shell)->run(*app);
  // Close the database cleanly before the process ends (exit skips this function's locals); the
  // socket file goes last, with nothing left to do but end.
  app.reset();
  show_requests.reset();
  std::fflush(nullptr);
  // A Save as PDF command that could not be waited for (its new file is removed by now) may still
  // run on a worker: the process ends without running the static destructors under it.
  if (!pdf_jobs->idle()) std::_Exit(0);
  std::exit(0);
}

}  // namespace dv
