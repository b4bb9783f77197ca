// The desktop side of the PDF command, wired by the program entry: the shell prints the window's
// page, and the opener may then reach every PDF written.
#pragma once

#include "shell/opener_plugin.hpp"

namespace dv {

// Installs that side for save_schedule_pdf; every PDF written is added to `opener_scope`, which
// must outlive the installed side. Called once by the program entry.
void install_desktop_pdf_host(shell::PathScope& opener_scope);

}  // namespace dv
