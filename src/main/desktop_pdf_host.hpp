// The desktop side of the PDF command, wired by the program entry: the shell prints the window's
// page, and the opener may then reach every PDF written.
#pragma once

namespace dv {

// Installs that side for save_schedule_pdf. Called once by the program entry.
void install_desktop_pdf_host();

}  // namespace dv
