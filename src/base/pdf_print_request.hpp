// What the PDF command hands to the shell to print the window's page: where the result goes, the
// paper and the path; and the paper's height, which the shell's page setup uses.
#pragma once

#include <string>
#include <string_view>

#include "base/pdf_channel.hpp"

namespace dv {

struct PdfPrintRequest {
  PdfSender sender;
  std::string paper;
  std::string path;
};

// Paper height in inches: legal only for exactly "legal".
inline double pdf_page_height_inches(std::string_view paper) { return paper == "legal" ? 14.0 : 11.0; }

}  // namespace dv
