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

// The file to write, resolved once as the system reads the path: from the working folder, every
// link followed and each ".." taken from where the link leads (the print would otherwise fold
// "link/.." by its text and write into another folder than the one the path names). The print,
// the opener's grant and every later open use exactly this path.
Result<fs::path> resolve_once(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path), ec);
  if (ec) return fail("Could not use that folder: " + os_error_text(ec));
  fs::path resolved = fs::weakly_canonical(absolute, ec);
  if (ec) return fail("Could not use that folder: " + os_error_text(ec));
  return resolved;
}

}  // namespace

Status save_schedule_pdf(const std::string& path, const std::string& paper, const PdfHost& host,
                         std::chrono::milliseconds wait) {
  if (blank_text(path)) return fail("Choose a file name.");
  if (holds_nul(path)) return fail(kPathHoldsNul);
  if (Status made = make_folder(folder_part(path)); !made) return made;
  const Result<fs::path> file = resolve_once(path);
  if (!file) return fail(file.error());
  if (!host.print_on_main) return fail("Could not print the page: the window is not ready");

  std::optional<Status> result;
  try {
    auto [sender, receiver] = make_pdf_channel();
    Status queued = host.print_on_main(PdfPrintRequest{std::move(sender), paper, file->string()});
    if (!queued) return fail("Could not print the page: " + queued.error());
    result = receiver.wait_for(wait);
  } catch (...) {
    return fail("Saving the PDF was interrupted.");
  }
  if (!result) return fail(PDF_TOO_LONG);
  if (result->ok() && host.on_written) host.on_written(*file);
  return *result;
}

}  // namespace dv
