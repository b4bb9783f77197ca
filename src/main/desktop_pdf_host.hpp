// The desktop side of the PDF command, wired by the program entry: the shell prints the window's
// page, and the opener may then reach every PDF written.
#pragma once

#include "pdf/save_schedule_pdf.hpp"
#include "shell/opener_plugin.hpp"

namespace dv {

// That side for save_schedule_pdf; every PDF written is added to `opener_scope`, which must
// outlive it.
PdfHost desktop_pdf_host(shell::PathScope& opener_scope);

}  // namespace dv
