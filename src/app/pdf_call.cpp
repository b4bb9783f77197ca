/*
 * Turns the PDF command's JSON arguments into one reply: `path` is read, then `paper`, the
 * schedule is saved, and any failure or exception becomes the reply's failure text.
 */
#include "app/pdf_call.hpp"

#include "app/invoke_args.hpp"
#include "pdf/save_schedule_pdf.hpp"

namespace dv {

Reply save_schedule_pdf_reply(std::string_view args_json, const PdfHost& pdf_host) {
  Reply reply{false, "Saving the PDF was interrupted."};
  try {
    const InvokeArgs args("save_schedule_pdf", args_json);
    const Result<std::string> path = args.string_argument("path");
    // `paper` is read only when `path` was read; otherwise the `path` failure carries through.
    const Result<std::string> paper = path ? args.string_argument("paper") : Result<std::string>(fail(path.error()));
    if (!paper) {
      reply = Reply{false, paper.error()};
    } else {
      const Status written = save_schedule_pdf(*path, *paper, pdf_host);
      reply = written ? Reply{true, "null"} : Reply{false, written.error()};
    }
  } catch (...) {
    // the reply stays the interruption text
  }
  return reply;
}

}  // namespace dv
