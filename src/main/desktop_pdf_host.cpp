#include "main/desktop_pdf_host.hpp"

#include "pdf/save_schedule_pdf.hpp"
#include "shell/pdf_print.hpp"

namespace dv {

void install_desktop_pdf_host(shell::PathScope& opener_scope) {
  install_pdf_host(PdfHost{&shell::queue_pdf_print, [&opener_scope](const std::filesystem::path& written) {
                             opener_scope.allow_file(written);
                           }});
}

}  // namespace dv
