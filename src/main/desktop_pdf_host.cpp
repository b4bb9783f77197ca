#include "main/desktop_pdf_host.hpp"

#include "shell/pdf_print.hpp"

namespace dv {

PdfHost desktop_pdf_host(shell::PathScope& opener_scope) {
  return PdfHost{&shell::queue_pdf_print,
                 [&opener_scope](const std::filesystem::path& written) { opener_scope.allow_file(written); }};
}

}  // namespace dv
