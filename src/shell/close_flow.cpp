// Closing the window: the page first settles every queued save (however long a slow disk takes;
// only a page that has stopped answering cuts the wait short), then the window goes and the event
// loop ends.
#include "shell/main_window.hpp"
#include "shell/shell_impl.hpp"

namespace dv::shell {

void request_close(Shell::Impl& shell) {
  if (shell.closing || shell.closed) return;
  shell.closing = true;
  stop_show_answers(shell);
  WebKitWebView* view = shell.main_window.web_view();
  if (view == nullptr) {
    if (GtkWindow* window = shell.main_window.window()) gtk_widget_destroy(GTK_WIDGET(window));
    return;
  }
  settle_page(view, [&shell] {
    if (GtkWindow* window = shell.main_window.window()) gtk_widget_destroy(GTK_WIDGET(window));
  });
}

}  // namespace dv::shell
