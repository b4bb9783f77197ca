// The desktop side of the PDF command, wired by the program entry: the shell prints the window's
// page, and the opener may then reach every PDF written.
#pragma once

#include "pdf/save_schedule_pdf.hpp"
#include "shell/opener_plugin.hpp"

namespace dv::shell {
class MainWindow;
}  // namespace dv::shell

namespace dv {

// That side for save_schedule_pdf: the print goes to `window`'s web view, every PDF written is
// added to `opener_scope` (both must outlive it), and each command counts among `jobs`.
PdfHost desktop_pdf_host(const shell::MainWindow& window, shell::PathScope& opener_scope, std::shared_ptr<PdfJobs> jobs);

}  // namespace dv
