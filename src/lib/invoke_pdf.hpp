// Hands a `save_schedule_pdf` call to a worker thread; the reply comes from there, later.
#pragma once

#include <string>

#include "lib/host.hpp"

namespace dv {

inline constexpr const char* kPdfNotBuilt = "PDF output is not built yet.";

void dispatch_save_schedule_pdf(std::string args_json, const Responder& respond);

}  // namespace dv
