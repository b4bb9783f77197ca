/*
 * Both callbacks capture `window` and `opener_scope` by reference. One queues each print request
 * through the shell, and the other adds each written path to the opener's scope.
 */
#include "main/desktop_pdf_host.hpp"

#include <utility>

#include "shell/pdf_print.hpp"

namespace dv {

PdfHost desktop_pdf_host(const shell::MainWindow& window, shell::PathScope& opener_scope, std::shared_ptr<PdfJobs> jobs) {
  return PdfHost{[&window](PdfPrintRequest request) { return shell::queue_pdf_print(window, std::move(request)); },
                 [&opener_scope](const std::filesystem::path& written) { opener_scope.allow_file(written); },
                 std::move(jobs)};
}

}  // namespace dv
