// Building and running the shell: GTK, the web context, then the event loop with the window.
#include "shell/shell.hpp"

#include <glib-unix.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>

#include "base/documents.hpp"
#include "base/show_requests.hpp"
#include "shell/display_loss.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell_impl.hpp"

namespace dv::shell {

Status open_display() {
  if (gtk_init_check(nullptr, nullptr)) return {};
  const char* display = std::getenv("DISPLAY");
  return fail(std::string("cannot open the display") + (display != nullptr ? std::string(" ") + display : ""));
}

std::filesystem::path documents_folder() {
  std::optional<std::filesystem::path> platform;
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) platform = dir;
  return find_documents_folder(platform);
}

namespace {

// The page's web context. The page is one document served from our own scheme and never loaded
// again: the memory cache and page cache of a browser would only hold memory (document viewer).
WebKitWebContext* new_web_context() {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

// A message before any window: on standard error, and in a message box when there is a display.
void tell_at_start(const std::string& text, GtkMessageType type) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), "Dovanta");
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

}  // namespace

void tell_already_running() { tell_at_start("Dovanta is already running.", GTK_MESSAGE_INFO); }

void tell_cannot_start(const std::string& why) { tell_at_start(why, GTK_MESSAGE_ERROR); }

void stop_show_answers(Shell::Impl& shell) {
  if (shell.options.show_requests != nullptr) shell.options.show_requests->begin_close();
}

namespace {

// Once the loop runs: the window first (the page starts loading), then the start-up hook,
// then the ready event. Every command of the page is handled on this thread after the hook.
gboolean on_loop_ready(gpointer data) {
  auto& shell = *static_cast<Shell::Impl*>(data);
  if (Status created = create_main_window(shell); !created) {
    std::fprintf(stderr, "failed to create the window: %s\n", created.error().c_str());
    std::exit(101);
  }
  try {
    shell.app->setup(documents_folder());
    shell.app->on_run_event(RunEvent::Ready);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "start-up failed: %s\n", e.what());
  }
  return G_SOURCE_REMOVE;
}

// Later starts of the program ask for the window on the server's thread; the window is brought
// to the front on the main thread, once for however many requests came meanwhile.
void answer_show_requests(Shell::Impl& shell) {
  ShowRequestServer* requests = shell.options.show_requests;
  if (requests == nullptr) return;
  auto pending = std::make_shared<std::atomic<bool>>(false);
  Shell::Impl* target = &shell;
  requests->set_handler([target, pending] {
    if (pending->exchange(true)) return;
    run_on_main([target, pending] {
      pending->store(false);
      if (target->closing() || target->closed) return;
      if (GtkWindow* window = target->main_window.window()) gtk_window_present(window);
    });
  });
}

// The exit event, at most once: after the loop, or when the display is lost.
void send_exit(Shell::Impl& shell) {
  stop_show_answers(shell);
  if (shell.exit_sent) return;
  shell.exit_sent = true;
  shell.app->on_run_event(RunEvent::Exit);
}

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A termination request (logging out, `kill`, Ctrl+C or a closed terminal) closes the window the
// way its close button does: the page settles its queued saves first (trying its newest data
// for a while; no one is asked), a PDF being saved is put in place, the loop ends and the exit
// path writes the close backup. A second request stops waiting for the page and for prints, and
// cuts the exit path's waits for the data file to one more busy wait; the program still ends that
// way. Later ones change nothing. Main thread.
void act_on_signal(Shell::Impl& shell, unsigned count) {
  if (shell.closed) return;  // the window has gone; the exit path is under way
  if (shell.main_window.window() == nullptr) {
    gtk_main_quit();
  } else if (count == 1) {
    request_close(shell, CloseCause::Signal);
  } else {
    end_close_now(shell);
  }
}

// On the signals' own thread, so that a second signal is seen also while the main thread is on
// the way out (the close backup waiting for a data file that another program holds).
gboolean on_termination_signal(gpointer data) {
  auto& shell = *static_cast<Shell::Impl*>(data);
  const unsigned count = ++shell.signals;
  if (count == 2) shell.app->end_soon();
  if (count <= 2) run_on_main([&shell, count] { act_on_signal(shell, count); });
  return G_SOURCE_CONTINUE;
}

gpointer run_signal_watches(gpointer data) {
  auto* context = static_cast<GMainContext*>(data);
  g_main_context_push_thread_default(context);
  for (;;) g_main_context_iteration(context, TRUE);
  return nullptr;
}

// The watches stay for the program's life, on a thread that is never joined: the program ends by
// exit while it waits.
void watch_termination_signals(Shell::Impl& shell) {
  GMainContext* context = g_main_context_new();
  for (int signal : kTerminationSignals) {
    GSource* source = g_unix_signal_source_new(signal);
    g_source_set_callback(source, &on_termination_signal, &shell, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
  }
  g_thread_unref(g_thread_new("signal-watch", &run_signal_watches, context));
}

}  // namespace

Shell::Impl::~Impl() {
  if (content_manager != nullptr) g_object_unref(content_manager);
  if (web_context != nullptr) g_object_unref(web_context);
}

Shell::Shell(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Shell::~Shell() = default;

void Shell::run(Application& app) {
  impl_->app = &app;
  // Ahead of every other source, so nothing (a WebDriver connection included) finds no window.
  g_idle_add_full(G_PRIORITY_HIGH, &on_loop_ready, impl_.get(), nullptr);
  watch_termination_signals(*impl_);
  answer_show_requests(*impl_);
  Shell::Impl* shell = impl_.get();
  on_display_loss([shell] { send_exit(*shell); });
  gtk_main();
  send_exit(*impl_);
  if (impl_->options.show_requests != nullptr) impl_->options.show_requests->set_handler(nullptr);
}

ShellBuilder::ShellBuilder(ShellOptions options, WorkerPool& worker_pool) : impl_(std::make_unique<Shell::Impl>()) {
  impl_->options = std::move(options);
  impl_->worker_pool = &worker_pool;
}

ShellBuilder::~ShellBuilder() = default;

ShellBuilder& ShellBuilder::plugin(Plugin plugin) {
  impl_->plugins.push_back(std::move(plugin));
  return *this;
}

const MainWindow& ShellBuilder::main_window() const { return impl_->main_window; }

Result<std::unique_ptr<Shell>> ShellBuilder::build(const config::AppContext& context) {
  if (Status display = open_display(); !display) return fail(display.error());
  std::unique_ptr<Shell::Impl> impl = std::move(impl_);
  impl->context = context;
  const LoopbackTestScope* test_scope = impl->options.http_test_scope ? &*impl->options.http_test_scope : nullptr;
  impl->router = std::make_unique<PluginRouter>(*context.capability, std::string(context.window.label),
                                                *impl->worker_pool, test_scope);
  for (const auto& plugin : impl->plugins) impl->router->add(plugin);

  // Web processes read the painting variable when they start; a value the user has set is kept.
  if (!context.window.gpu_painting) g_setenv(config::kCpuPaintingVariable, "1", FALSE);
  impl->web_context = new_web_context();
  // Before any web process exists: web processes run in the bubblewrap sandbox.
  webkit_web_context_set_sandbox_enabled(impl->web_context, TRUE);
  register_asset_scheme(impl->web_context);
  if (impl->options.automation) enable_automation(*impl);
  impl->content_manager = webkit_user_content_manager_new();
  install_bridge(*impl);
  return std::make_unique<Shell>(std::move(impl));
}

}  // namespace dv::shell
