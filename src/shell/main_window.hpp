// The one window and its web view, part of the shell's state. Main thread only, except
// is_open(), which any thread may read. The header needs no GTK, so that the program can hand
// the window on.
#pragma once

#include <atomic>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace dv::shell {

class MainWindow {
 public:
  GtkWindow* window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  bool is_open() const { return open_.load(); }

  void set(GtkWindow* window, WebKitWebView* view);
  void clear();

 private:
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::atomic<bool> open_{false};
};

}  // namespace dv::shell
