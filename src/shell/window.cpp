// Window `main`: a GtkWindow holding the web view that shows the embedded page.
#include <string>

#include "config/assets.hpp"
#include "shell/policy/bridge_protocol.hpp"
#include "shell/policy/page_navigation.hpp"
#include "shell/main_window.hpp"
#include "shell/page_menu.hpp"
#include "shell/page_print.hpp"
#include "shell/shell_impl.hpp"

namespace dv::shell {

namespace {

// A navigation that replaces the page's document (a reload included) first lets the page settle
// its queued saves and try its newest data once more, as closing does; the held decision is then
// used, or ignored when the window is closing meanwhile or the newest data could not be saved (the
// page stays, and says so). The first load, and a change of only the part after "#", go at once.
void navigate_after_settling(Shell::Impl& shell, WebKitWebView* view, WebKitPolicyDecision* decision) {
  g_object_ref(decision);
  // settle_page calls back at once when it cannot wait.
  settle_page(view, LeaveReason::Reload, [&shell, decision](const SettleOutcome& outcome) {
    if (navigation_goes_on(shell.closing() || shell.closed, outcome)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    g_object_unref(decision);
  });
}

// Only our own page may be shown; links to elsewhere go to the opener (the page script).
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto& shell = *static_cast<Shell::Impl*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri == nullptr || !is_own_page(uri) || shell.closing() || shell.closed) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      const char* shown = webkit_web_view_get_uri(view);
      const bool reload = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD;
      if (!shell.page_committed || stays_in_document(shown != nullptr ? shown : "", uri, reload)) {
        webkit_policy_decision_use(decision);
      } else {
        navigate_after_settling(shell, view, decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<Shell::Impl*>(data)->page_committed = true;
}

// The page asked to close (window.close(), or a WebDriver closing the window).
void on_view_close(WebKitWebView*, gpointer data) { request_close(*static_cast<Shell::Impl*>(data), CloseCause::Window); }

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  request_close(*static_cast<Shell::Impl*>(data), CloseCause::Window);
  return TRUE;  // the window goes once the page has settled its saves
}

// GTK drops a close request of the window while a modal dialog holds the input (the Save as PDF
// chooser, a message box of the page, the close question): such a request is taken here instead,
// and every other event goes on to GTK.
void on_gdk_event(GdkEvent* event, gpointer data) {
  auto& shell = *static_cast<Shell::Impl*>(data);
  GtkWindow* window = shell.main_window.window();
  if (event->type == GDK_DELETE && window != nullptr && event->any.window == gtk_widget_get_window(GTK_WIDGET(window)) &&
      blocking_dialog(shell) != nullptr) {
    try {
      request_close_over_dialog(shell);
    } catch (...) {
      // Nothing may escape into GDK; the window stays as it is.
    }
    return;
  }
  gtk_main_do_event(event);
}

// The window takes input again after a modal dialog (was_grabbed: it is no longer shadowed).
void on_grab_notify(GtkWidget*, gboolean was_grabbed, gpointer data) {
  if (was_grabbed) resume_close_after_dialog(*static_cast<Shell::Impl*>(data));
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& shell = *static_cast<Shell::Impl*>(data);
  shell.closed = true;
  stop_show_answers(shell);
  shell.main_window.clear();
  gtk_main_quit();
}

void set_icon(GtkWindow* window) {
  const config::EmbeddedAsset* asset = config::find_asset("/favicon.png");
  if (asset == nullptr) return;
  auto png = config::decompress_asset(*asset);
  if (!png) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return;
  const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr);
  // A broken icon leaves the window without one; the user sees no message.
  if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, pixbuf);
  }
  g_object_unref(loader);
}

}  // namespace

Status create_main_window(Shell::Impl& shell) {
  const config::WindowConfig& config = shell.context.window;

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, config.javascript);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  GtkWidget* view_widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW,                                //
                                                   "web-context", shell.web_context,                    //
                                                   "user-content-manager", shell.content_manager,       //
                                                   "settings", settings,                                //
                                                   "is-controlled-by-automation", shell.options.automation,  //
                                                   nullptr));
  g_object_unref(settings);
  if (view_widget == nullptr) return fail("could not create the web view");
  WebKitWebView* view = WEBKIT_WEB_VIEW(view_widget);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  keep_editing_menu_only(view);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &shell);
  handle_page_print(view);

  GtkWidget* window_widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window_widget == nullptr) return fail("could not create the window");
  GtkWindow* window = GTK_WINDOW(window_widget);
  const std::string title(config.title);
  gtk_window_set_title(window, title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorated);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, config.focus);
  set_icon(window);
  gtk_container_add(GTK_CONTAINER(window), view_widget);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &shell);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &shell);
  g_signal_connect(window, "grab-notify", G_CALLBACK(on_grab_notify), &shell);
  gdk_event_handler_set(&on_gdk_event, &shell, nullptr);

  shell.main_window.set(window, view);
  webkit_web_view_load_uri(view, shell.context.start_url.c_str());
  if (config.visible) {
    gtk_widget_show_all(window_widget);
    if (config.focus) gtk_window_present(window);
  }
  gtk_widget_grab_focus(view_widget);
  return {};
}

}  // namespace dv::shell
