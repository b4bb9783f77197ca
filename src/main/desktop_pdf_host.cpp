#include "main/desktop_pdf_host.hpp"

#include "pdf/save_schedule_pdf.hpp"
#include "shell/builtin_plugins.hpp"
#include "shell/pdf_print.hpp"

namespace dv {

void install_desktop_pdf_host() {
  install_pdf_host(PdfHost{&shell::queue_pdf_print, [](const std::filesystem::path& written) {
                             shell::opener_path_scope().allow_file(written);
                           }});
}

}  // namespace dv
