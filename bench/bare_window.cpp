// The benchmarks' baseline program: a bare GTK window with one WebKit web view, the program's window
// size and painting mode and the same sandbox and automation set-up, showing a page with one plain
// text box. The page notes in `window.__paintedAt` (wall-clock ms) when its first frame has been painted.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

#include "config/app_config.hpp"

namespace {

constexpr const char* kPage = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>bare</title></head>
<body><label>Text <input id="text" type="text"></label>
<script>
requestAnimationFrame(() => requestAnimationFrame(() => {
  window.__paintedAt = Date.now();
}));
</script></body></html>)";

WebKitWebView* g_view = nullptr;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) { return g_view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare-window");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }
  gtk_init(&argc, &argv);

  // Painted the way the program paints, so that the comparison is of the pages alone.
  if (!dv::config::kMainWindow.gpu_painting) g_setenv(dv::config::kCpuPaintingVariable, "1", FALSE);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "is-controlled-by-automation", automation, nullptr));
  g_view = WEBKIT_WEB_VIEW(view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The automation closes the page (the session ends): the program ends with it, as the real one does.
  g_signal_connect(view, "close", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(g_view, kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
