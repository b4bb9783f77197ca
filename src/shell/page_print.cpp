/*
 * Handles a page's window.print() in two steps. on_print keeps the print operation, starts the
 * page paper script and returns TRUE, so the print is handled here. on_paper_read applies the
 * shared sheet page setup for the paper the script returned, then runs the print dialog over the
 * view's window. The operation's extra reference is dropped on cancel, or otherwise when
 * "finished" fires.
 */
#include "shell/page_print.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/page_scripts.hpp"
#include "shell/print_setup.hpp"

namespace dv::shell {

namespace {

void on_dialog_print_finished(WebKitPrintOperation* operation, gpointer) { g_object_unref(operation); }

void on_paper_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(source);
  auto* operation = static_cast<WebKitPrintOperation*>(data);
  std::string paper;
  // A script error or a non-string result leaves `paper` empty.
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, nullptr)) {
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      paper = text;
      g_free(text);
    }
    g_object_unref(value);
  }
  // An unreadable rule prints on letter, as the PDF command does for any paper but "legal".
  apply_sheet_page_setup(operation, view, paper);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // A view not yet in a window has itself as its toplevel, so the dialog gets no parent.
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  // A cancel ends here; any other answer keeps the reference until "finished" drops it.
  if (webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    g_object_unref(operation);
    return;
  }
  g_signal_connect(operation, "finished", G_CALLBACK(on_dialog_print_finished), nullptr);
}

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  // Kept until the dialog is answered or the print has finished.
  g_object_ref(operation);
  const std::string_view script = page_paper_script();
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, &on_paper_read, operation);
  // The operation goes to the callback as user data.
  return TRUE;
}

}  // namespace

void handle_page_print(WebKitWebView* view) { g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr); }

}  // namespace dv::shell
