// What the PDF command hands to the shell to print the window's page: where the result goes, the
// paper and the file to print into; and the paper's height, which the shell's page setup uses.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/file_descriptor.hpp"
#include "base/pdf_channel.hpp"

namespace dv {

struct PdfPrintRequest {
  PdfSender sender;
  std::string paper;
  // Where the print writes: a path that leads to the command's own new file by its descriptor.
  std::string path;
  // That file's descriptor, kept open by the print for as long as it may write through `path`
  // (also after the command has stopped waiting), so that `path` never leads anywhere else.
  std::shared_ptr<const FileDescriptor> output;
};

// Paper height in inches: legal only for exactly "legal".
inline double pdf_page_height_inches(std::string_view paper) { return paper == "legal" ? 14.0 : 11.0; }

}  // namespace dv
