// The PDF command: checks the path, makes its folder, hands the print of the page to the main
// thread and waits, on the calling worker, for the print's end. The print goes into a new file
// the command makes beside the chosen name, which replaces the name once the print has ended
// well. No GTK here: the shell supplies the print through `PdfHost`.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/pdf_jobs.hpp"
#include "base/pdf_print_request.hpp"
#include "base/result.hpp"

namespace dv {

inline constexpr int PDF_WAIT_SECONDS = 30;

inline constexpr const char* PDF_TOO_LONG = "Saving the PDF took too long. The file was not written.";

// The shell's side of the command.
struct PdfHost {
  // Queues the print of the window's page on the main thread and returns at once; fails with the
  // shell's own text when it cannot be queued. A request dropped unrun closes the channel.
  std::function<Status(PdfPrintRequest request)> print_on_main;
  // Told of every file written (the opener may then open it and show it). May be empty.
  std::function<void(const std::filesystem::path& written)> on_written;
  // The commands under way, which the program's way out waits for (none where nothing waits).
  std::shared_ptr<PdfJobs> jobs = nullptr;
  // The command this copy serves, among `jobs` (see for_call).
  std::shared_ptr<PdfJobs::Job> job = nullptr;

  // A copy for one command, counted among `jobs` until the copy goes. Made where the command is
  // handed to a worker, so that a close that follows the hand-over waits for it.
  PdfHost for_call() const {
    PdfHost call = *this;
    if (jobs) call.job = jobs->begin();
    return call;
  }
};

// The command body. Blocks the calling thread (a worker, never the main thread) for at most
// `wait` after handing over the print. Success: the reply is null; failure: the reply text.
Status save_schedule_pdf(const std::string& path, const std::string& paper, const PdfHost& host,
                         std::chrono::milliseconds wait = std::chrono::seconds(PDF_WAIT_SECONDS));

}  // namespace dv
