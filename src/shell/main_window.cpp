#include "shell/main_window.hpp"

#include <atomic>

namespace dv::shell {

namespace {

GtkWindow* g_window = nullptr;
WebKitWebView* g_view = nullptr;
std::atomic<bool> g_open{false};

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

}  // namespace dv::shell
