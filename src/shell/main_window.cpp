/*
 * Records the window and web view while open, and forgets both on clear.
 */
#include "shell/main_window.hpp"

namespace dv::shell {

void MainWindow::set(GtkWindow* window, WebKitWebView* view) {
  window_ = window;
  view_ = view;
  open_ = true;
}

void MainWindow::clear() {
  open_ = false;
  window_ = nullptr;
  view_ = nullptr;
}

}  // namespace dv::shell
