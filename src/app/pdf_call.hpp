// The PDF command as the dispatcher hands it over: the call's JSON arguments in, one reply out.
#pragma once

#include <string_view>

#include "base/app_port.hpp"
#include "pdf/save_schedule_pdf.hpp"

namespace dv {

// On a worker thread (it blocks up to the print's 30-second wait): reads `path` and `paper` from
// the call's JSON object with the bridge's argument rules, runs the command with the shell's side
// `pdf_host` and gives the reply: null, or the failure text.
Reply save_schedule_pdf_reply(std::string_view args_json, const PdfHost& pdf_host);

}  // namespace dv
