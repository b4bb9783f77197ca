// The one window and its web view, for the shell's own files (GTK). Main thread only, except
// main_window_open(), which any thread may read.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace dv::shell {

GtkWindow* main_window();
WebKitWebView* main_web_view();
bool main_window_open();
void set_main_window(GtkWindow* window, WebKitWebView* view);
void clear_main_window();

}  // namespace dv::shell
