/*
 * Moves the arguments into a task on the shared worker pool, and that task sends the reply.
 */
#include "lib/invoke_pdf.hpp"

#include "lib/worker_pool.hpp"
#include "pdf/pdf_call.hpp"

namespace dv {

void dispatch_save_schedule_pdf(std::string args_json, const Responder& respond) {
  shared_worker_pool().post([respond, args = std::move(args_json)] { run_save_schedule_pdf(args, respond); });
}

}  // namespace dv
