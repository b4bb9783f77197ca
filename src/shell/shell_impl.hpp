// The shell's state shared by its GTK files (window, asset protocol, bridge, close, automation).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "shell/main_window.hpp"
#include "shell/policy/bridge_protocol.hpp"
#include "shell/shell.hpp"

namespace dv::shell {

struct Shell::Impl {
  config::AppContext context;
  ShellOptions options;
  std::vector<Plugin> plugins;
  WorkerPool* worker_pool = nullptr;  // where the plugin commands that wait long run
  std::unique_ptr<PluginRouter> router;
  Application* app = nullptr;  // set while the loop runs
  MainWindow main_window;

  WebKitWebContext* web_context = nullptr;
  WebKitUserContentManager* content_manager = nullptr;
  HeldPieces held_pieces;  // argument pieces the page's bridge may name again (main thread only)
  bool page_committed = false;  // the page's first document has been shown
  bool closing = false;  // the page is being asked to finish its saves
  bool closed = false;   // the window is gone
  bool exit_sent = false;  // the exit event went out
  guint signal_sources[3] = {0, 0, 0};  // the termination-signal watches until the first fires

  ~Impl();
};

// Serves the embedded page under config::kAssetScheme.
void register_asset_scheme(WebKitWebContext* web_context);

// The message handler for the page's calls and the page scripts (bridge first, then each
// plugin's script in registration order), limited to our own page's top frame.
void install_bridge(Shell::Impl& shell);

// Creates window `main` with its web view and starts loading the page. Fails with a line of
// text when GTK cannot make it.
Status create_main_window(Shell::Impl& shell);

// Calls `then` once the page in `view` has settled every queued save (window.__dovantaSettle),
// or once it has stopped answering (its web process gone, or a probe script unanswered for a
// while). Main thread.
void settle_page(WebKitWebView* view, std::function<void()> then);

// Asks the page to finish its saves (see settle_page), then destroys the window.
void request_close(Shell::Impl& shell);

// The close has begun: later starts are told so (they wait for this program to end) instead of
// being shown a window that is about to go.
void stop_show_answers(Shell::Impl& shell);

// Lets WebKitWebDriver take over the window's web view (only with --automation).
void enable_automation(Shell::Impl& shell);

}  // namespace dv::shell
