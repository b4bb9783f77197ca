#include "shell/display_loss.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <cstdio>

namespace dv::shell {

namespace {

std::function<void()>& exit_path_on_loss() {
  static std::function<void()> path;
  return path;
}

// Called by Xlib, which ends the process itself should this return.
int on_display_lost(Display*) {
  try {
    if (exit_path_on_loss()) exit_path_on_loss()();
  } catch (...) {
    // nothing more can be done; the program ends either way
  }
  std::fputs("Dovanta lost its connection to the display.\n", stderr);
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

void on_display_loss(std::function<void()> exit_path) {
  exit_path_on_loss() = std::move(exit_path);
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(&on_display_lost);
}

}  // namespace dv::shell
