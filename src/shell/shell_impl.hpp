// The shell's state shared by its GTK files (window, asset protocol, bridge, close, automation).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>

#include "shell/main_window.hpp"
#include "shell/policy/bridge_protocol.hpp"
#include "shell/policy/page_leave.hpp"
#include "shell/shell.hpp"

namespace dv::shell {

// Where the window's close stands. Open -> Settling (the page saves what it has; its frame takes no
// edits) -> Ending (the window goes), or -> Asking (the newest data could not be saved and the
// planner is asked) -> Ending, or back to Open when the planner keeps the window. Before Ending,
// Printing while a Save as PDF the planner asked for is still under way (its print needs the
// window).
enum class CloseStep { Open, Settling, Asking, Printing, Ending };

// Who asked for the close: the window (its close button, the page, a driver) or a termination signal.
enum class CloseCause { Window, Signal };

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
  CloseStep close_step = CloseStep::Open;
  bool closed = false;   // the window is gone
  bool exit_sent = false;  // the exit event went out
  bool signalled = false;  // a termination signal asked for the close: no one is asked, the program ends
  std::atomic<unsigned> signals{0};  // termination signals received (counted on the signals' own thread)
  unsigned settle_round = 0;  // counts the page settles of closes; the answer of an earlier one is ignored
  GtkWidget* close_question = nullptr;  // the question about unsaved changes while it is shown
  bool close_after_dialog = false;  // a close from the window came while a modal dialog held the input
  unsigned dialog_calls = 0;  // the page's dialog calls (message boxes, choosers) not answered yet
  guint print_wait = 0;  // the bound on the Printing step while it runs

  // The close has begun (and has not been called off).
  bool closing() const { return close_step != CloseStep::Open; }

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

// Calls `then` with the page's outcome once the page in `view` has settled every queued save and
// tried its newest data once more for `reason` (window.__dovantaSettle), or once it has stopped
// answering (its web process gone, or a probe script unanswered for a while). Main thread.
void settle_page(WebKitWebView* view, LeaveReason reason, std::function<void(const SettleOutcome&)> then);

// Asks the page to finish its saves (see settle_page), then destroys the window. When a close from
// the window cannot save the newest data, the planner is asked first; a signal's close ends after
// the page has tried for a while. A request while a close runs is never dropped: it joins that
// close (a signal makes it end without asking), or brings its question to the front.
void request_close(Shell::Impl& shell, CloseCause cause);

// A second termination signal: the window goes at once, without waiting for the page or a print
// any longer.
void end_close_now(Shell::Impl& shell);

// The modal dialog (its top-level window) that holds the window's input, or none.
GtkWidget* blocking_dialog(const Shell::Impl& shell);

// A close from the window while a modal dialog holds the input, which GTK would drop: the dialog
// comes to the front, and the close begins once it has gone and the page has its answer (see
// resume_close_after_dialog). The close question is brought to the front as ever.
void request_close_over_dialog(Shell::Impl& shell);

// Called when a modal dialog goes and when a dialog call of the page is answered: once neither
// holds the window any longer, a close asked for meanwhile begins.
void resume_close_after_dialog(Shell::Impl& shell);

// Shows the modal question about changes that could not be saved, over `parent`; `answer` gets
// true for closing without them, false for keeping the window (the default, also Escape and the
// question's own close button). Returns the question, which the caller may destroy unanswered.
GtkWidget* ask_close_without_saving(GtkWindow* parent, const SettleOutcome& outcome, std::function<void(bool)> answer);

// The close has begun: later starts are told so (they wait for this program to end) instead of
// being shown a window that is about to go.
void stop_show_answers(Shell::Impl& shell);

// Lets WebKitWebDriver take over the window's web view (only with --automation).
void enable_automation(Shell::Impl& shell);

}  // namespace dv::shell
