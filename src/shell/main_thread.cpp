#include "shell/main_thread.hpp"

#include <atomic>
#include <glib.h>

#include "shell/main_window.hpp"

namespace dv::shell {

namespace {

GtkWindow* g_window = nullptr;
WebKitWebView* g_view = nullptr;
std::atomic<bool> g_open{false};

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  try {
    (*static_cast<Task*>(data))();
  } catch (...) {
  }
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

GtkWindow* main_window() { return g_window; }
WebKitWebView* main_web_view() { return g_view; }
bool main_window_open() { return g_open.load(); }

void set_main_window(GtkWindow* window, WebKitWebView* view) {
  g_window = window;
  g_view = view;
  g_open = true;
}

void clear_main_window() {
  g_open = false;
  g_window = nullptr;
  g_view = nullptr;
}

void run_on_main(std::function<void()> task) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run_task, new Task(std::move(task)), &delete_task);
}

Status run_with_web_view(std::function<void(WebKitWebView*)> task) {
  if (!main_window_open()) return fail("the window is closed");
  run_on_main([task = std::move(task)] {
    if (WebKitWebView* view = main_web_view()) task(view);
  });
  return {};
}

}  // namespace dv::shell
