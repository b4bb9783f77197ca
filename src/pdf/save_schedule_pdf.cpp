#include "pdf/save_schedule_pdf.hpp"

#include <system_error>

#include "base/os_error.hpp"
#include "base/path_argument.hpp"
#include "base/replacement_file.hpp"

namespace dv {
namespace fs = std::filesystem;

static_assert(std::chrono::seconds(PDF_WAIT_SECONDS) < kPdfJobsCloseWait, "a close waits longer than a print may take");

namespace {

// Everything before the last separator: "" for a bare file name, "/" for a file in the root.
std::string folder_part(const std::string& path) {
  const auto last = path.find_last_of('/');
  return last == std::string::npos ? std::string() : last == 0 ? "/" : path.substr(0, last);
}

// Everything after the last separator.
std::string name_part(const std::string& path) {
  const auto last = path.find_last_of('/');
  return last == std::string::npos ? path : path.substr(last + 1);
}

Status make_folder(const std::string& folder) {
  if (folder.empty()) return Status::success();
  std::error_code ec;
  fs::create_directories(fs::path(folder), ec);
  if (ec) return fail("Could not use that folder: " + os_error_text(ec));
  return Status::success();
}

// The folder, resolved once as the system reads it (from the working folder, every link
// followed, each ".." taken from where a link leads), so that the file the PDF replaces, the file
// the opener grants and every later open are one and the same.
Result<fs::path> resolve_folder(const std::string& folder) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(folder.empty() ? "." : folder), ec);
  if (ec) return fail("Could not use that folder: " + os_error_text(ec));
  fs::path resolved = fs::canonical(absolute, ec);
  if (ec) return fail("Could not use that folder: " + os_error_text(ec));
  return resolved;
}

}  // namespace

Status save_schedule_pdf(const std::string& path, const std::string& paper, const PdfHost& host,
                         std::chrono::milliseconds wait) {
  if (blank_text(path)) return fail("Choose a file name.");
  if (holds_nul(path)) return fail(kPathHoldsNul);
  // The name as given: a link standing there is replaced by the PDF, never followed.
  const std::string name = name_part(path);
  if (name.empty() || name == "." || name == "..") return fail("Choose a file name.");
  if (Status made = make_folder(folder_part(path)); !made) return made;
  const Result<fs::path> folder = resolve_folder(folder_part(path));
  if (!folder) return fail(folder.error());
  if (!host.print_on_main) return fail("Could not print the page: the window is not ready");
  // The print goes into a new file of the command's own beside the chosen name, through that
  // file's descriptor; the file replaces the name only once the print has ended well. A user
  // document: its mode is the one the umask gives every new file, as before.
  Result<ReplacementFile> output = ReplacementFile::create_in(*folder, 0666);
  if (!output) return fail("Could not write the PDF: " + output.error());
  // A program that ends before this command removes the new file, whatever this thread is doing.
  if (host.job) host.job->keep_file(output->remover());

  std::optional<Status> result;
  try {
    auto [sender, receiver] = make_pdf_channel();
    Status queued =
        host.print_on_main(PdfPrintRequest{std::move(sender), paper, output->descriptor_path(), output->descriptor()});
    if (!queued) return fail("Could not print the page: " + queued.error());
    result = receiver.wait_for(wait);
  } catch (...) {
    return fail("Saving the PDF was interrupted.");
  }
  if (!result) return fail(PDF_TOO_LONG);
  if (!result->ok()) return *result;
  if (Status placed = output->replace(name); !placed) return fail("Could not write the PDF: " + placed.error());
  const fs::path written = *folder / name;
  if (host.on_written) host.on_written(written);
  return Status::success();
}

}  // namespace dv
