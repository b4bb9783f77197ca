/*
 * Hands closures to GLib's default main context. Each closure is boxed in a heap Task that
 * delete_task frees once it has run or when its source is dropped.
 */
#include "shell/main_thread.hpp"

#include <glib.h>

#include "shell/main_window.hpp"

namespace dv::shell {

namespace {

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

void run_on_main(std::function<void()> task) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run_task, new Task(std::move(task)), &delete_task);
}

Status run_with_web_view(const MainWindow& window, std::function<void(WebKitWebView*)> task) {
  if (!window.is_open()) return fail("the window is closed");
  // The window is captured by reference, so it must outlive the queued task; web_view() is checked
  // again when the task runs.
  run_on_main([&window, task = std::move(task)] {
    if (WebKitWebView* view = window.web_view()) task(view);
  });
  return {};
}

}  // namespace dv::shell
