/*
 * Posts the PDF call to the shared worker pool; the task holds its own copies of the responder and
 * the argument text.
 */
#include "app/invoke_pdf.hpp"

#include "app/pdf_call.hpp"
#include "base/worker_pool.hpp"

namespace dv {

void dispatch_save_schedule_pdf(std::string args_json, const Responder& respond) {
  shared_worker_pool().post([respond, args = std::move(args_json)] { run_save_schedule_pdf(args, respond); });
}

}  // namespace dv
