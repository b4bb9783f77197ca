// The program entry: registers the plugins with the shell, builds the compiled-in context on a
// thread of its own, and runs the event loop for the application.
#include "main/run.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/instance_lock.hpp"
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

// Another program runs on this data folder: it is asked to show its window, or the user is told.
// Nothing of the data folder is touched.
[[noreturn]] void end_second_start(const std::filesystem::path& documents) {
  // The holder listens right after taking the lock; a few tries cover a start in between.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (ask_running_program_to_show(documents)) std::exit(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  shell::tell_already_running();
  std::exit(0);
}

}  // namespace

int run(int argc, char** argv) {
  shell::ShellOptions options = read_options(argc, argv);
  const std::filesystem::path documents = shell::documents_folder();
  const InstanceLock instance(documents);  // held until the process ends
  if (instance.held_elsewhere()) end_second_start(documents);
  options.show_request_socket = instance.request_socket();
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
  auto app =
      std::make_unique<DesktopApp>(worker_pool, opener_scope, desktop_pdf_host(builder.main_window(), opener_scope));

  const config::AppContext context = build_context_or_exit();
  auto shell = builder.build(context);
  if (!shell) fatal("failed to start Dovanta: " + shell.error());
  (*shell)->run(*app);
  // Close the database cleanly before the process ends (exit skips this function's locals).
  app.reset();
  std::fflush(nullptr);
  std::exit(0);
}

}  // namespace dv
