// Closing the window: the page gets a bounded time to finish its queued saves
// (window.__dovantaSettle), then the window goes and the event loop ends.
#include "shell/main_window.hpp"
#include "shell/shell_impl.hpp"

namespace dv::shell {

namespace {

constexpr guint kSettleTimeoutMs = 5000;

// Runs once: from the page's answer or from the time-out, whichever comes first.
struct CloseWait {
  Shell::Impl* shell;
  guint timer = 0;
  int owners = 2;  // the script call and the timer
  bool done = false;
};

void release(CloseWait* wait) {
  if (--wait->owners == 0) delete wait;
}

void finish(CloseWait* wait) {
  if (wait->done) return;
  wait->done = true;
  if (wait->timer != 0) {
    g_source_remove(wait->timer);
    wait->timer = 0;
    release(wait);  // the timer's share: it will not fire now
  }
  if (GtkWindow* window = wait->shell->main_window.window()) gtk_widget_destroy(GTK_WIDGET(window));
}

void on_settled(GObject* view, GAsyncResult* result, gpointer data) {
  auto* wait = static_cast<CloseWait*>(data);
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    g_object_unref(value);
  }
  finish(wait);
  release(wait);
}

gboolean on_timeout(gpointer data) {
  auto* wait = static_cast<CloseWait*>(data);
  wait->timer = 0;
  finish(wait);
  release(wait);
  return G_SOURCE_REMOVE;
}

}  // namespace

void request_close(Shell::Impl& shell) {
  if (shell.closing || shell.closed) return;
  shell.closing = true;
  stop_show_answers(shell);
  WebKitWebView* view = shell.main_window.web_view();
  if (view == nullptr) {
    if (GtkWindow* window = shell.main_window.window()) gtk_widget_destroy(GTK_WIDGET(window));
    return;
  }
  auto* wait = new CloseWait{&shell};
  wait->timer = g_timeout_add(kSettleTimeoutMs, &on_timeout, wait);
  static constexpr char kSettle[] =
      "if (typeof window.__dovantaSettle === 'function') { await window.__dovantaSettle(); }\nreturn true;";
  webkit_web_view_call_async_javascript_function(view, kSettle, -1, nullptr, nullptr, nullptr, nullptr, &on_settled,
                                                 wait);
}

}  // namespace dv::shell
