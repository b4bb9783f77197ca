// Hands a `save_schedule_pdf` call to the worker pool; the reply comes from there, later.
#pragma once

#include <string>

#include "app/command_bridge.hpp"

namespace dv {

void dispatch_save_schedule_pdf(std::string args_json, const Responder& respond);

}  // namespace dv
