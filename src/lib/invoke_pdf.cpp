#include "lib/invoke_pdf.hpp"

#include <thread>

namespace dv {

void dispatch_save_schedule_pdf(std::string args_json, const Responder& respond) {
  std::thread([respond, args = std::move(args_json)] { respond(Reply{false, kPdfNotBuilt}); }).detach();
}

}  // namespace dv
