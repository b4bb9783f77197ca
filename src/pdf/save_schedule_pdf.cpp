#include "pdf/save_schedule_pdf.hpp"

#include <system_error>

#include "base/os_error.hpp"
#include "base/path_argument.hpp"

namespace dv {
namespace fs = std::filesystem;

namespace {

// Everything before the last separator; empty for a bare file name or a file in the root.
std::string folder_part(const std::string& path) {
  const auto last = path.find_last_of('/');
  return last == std::string::npos ? std::string() : path.substr(0, last);
}

Status make_folder(const std::string& folder) {
  if (folder.empty()) return Status::success();
  std::error_code ec;
  fs::create_directories(fs::path(folder), ec);
  if (ec) return fail("Could not use that folder: " + os_error_text(ec));
  return Status::success();
}

}  // namespace

Status save_schedule_pdf(const std::string& path, const std::string& paper, const PdfHost& host,
                         std::chrono::milliseconds wait) {
  if (blank_text(path)) return fail("Choose a file name.");
  if (holds_nul(path)) return fail(kPathHoldsNul);
  if (Status made = make_folder(folder_part(path)); !made) return made;
  if (!host.print_on_main) return fail("Could not print the page: the window is not ready");

  std::optional<Status> result;
  try {
    auto [sender, receiver] = make_pdf_channel();
    Status queued = host.print_on_main(PdfPrintRequest{std::move(sender), paper, path});
    if (!queued) return fail("Could not print the page: " + queued.error());
    result = receiver.wait_for(wait);
  } catch (...) {
    return fail("Saving the PDF was interrupted.");
  }
  if (!result) return fail(PDF_TOO_LONG);
  if (result->ok() && host.on_written) {
    std::error_code ec;
    const fs::path written = fs::absolute(fs::path(path), ec);
    host.on_written(ec ? fs::path(path) : written);
  }
  return *result;
}

}  // namespace dv
