// The end of the program when its connection to the display is lost (the X server ended, the
// session went away). Kept apart from the other shell files: the X headers define names that
// clash with the host's own.
#pragma once

#include <functional>

namespace dv::shell {

// From now on a lost display runs `exit_path` (the close backup) once and ends the process with
// status 1. GTK cannot go on without its display, and neither the window nor its page can be
// reached any more, so the page's save queue cannot be waited for. Main thread only.
void on_display_loss(std::function<void()> exit_path);

}  // namespace dv::shell
