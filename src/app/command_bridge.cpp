// The command bridge: finds a command in the table by its exact name and runs its handler where
// the table says; its exit event makes the close backup.
#include "app/command_bridge.hpp"

#include <malloc.h>

#include <cstddef>
#include <exception>
#include <future>

#include "app/app_store.hpp"
#include "app/backup_commands.hpp"
#include "app/command_table.hpp"
#include "app/commands.hpp"
#include "base/worker_pool.hpp"

namespace dv {

namespace {

// Arguments this long (a whole dataset) leave enough freed memory behind to hand back to the system.
constexpr std::size_t kLargeArguments = 64 * 1024;

// Runs a data-file command on the calling thread and replies with its outcome.
void run_here(const Command& command, const std::shared_ptr<AppStore>& store, std::string_view args_json,
              const Responder& respond) {
  // The state read ahead at start is what the database holds only until a command that may
  // change it runs; `init_app` reads no data.
  if (store && command.name != "init_app" && command.name != "load_state") store->state_read_ahead.reset();
  Reply reply;
  try {
    const PdfHost no_print;  // the data-file commands print nothing
    CommandContext context{store.get(), no_print};
    reply = store ? command.handler(context, args_json) : error_reply("The application state is not ready.");
  } catch (const std::exception& e) {
    reply = error_reply(e.what());
  } catch (...) {
    reply = error_reply("The command failed unexpectedly.");
  }
  respond(std::move(reply));
  // A save sends the whole dataset: its text and the records read from it are freed at once, and
  // glibc keeps what was freed for the thread's next allocations (several MB after a run of saves
  // while typing). Handing it back is one pass over the free lists, small next to a save's sync.
  if (args_json.size() >= kLargeArguments) malloc_trim(0);
}

// Hands a long-waiting command to `pool`; the reply comes from there, later.
void run_on_worker_pool(WorkerPool& pool, const Command& command, std::string_view args_json, const Responder& respond,
                        const PdfHost& pdf_host) {
  try {
    pool.post([&command, respond, args = std::string(args_json), pdf_host] {
      CommandContext context{nullptr, pdf_host};
      respond(command.handler(context, args));
    });
  } catch (const std::exception& e) {
    respond(error_reply(e.what()));
  } catch (...) {
    respond(error_reply("The command failed unexpectedly."));
  }
}

}  // namespace

CommandDispatcher::CommandDispatcher(WorkerPool& worker_pool) : worker_pool_(worker_pool) {}

CommandDispatcher::~CommandDispatcher() = default;

void CommandDispatcher::wait_for_commands() {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  data_file_thread_.post([done] { done->set_value(); });
  ended.wait();
}

bool CommandDispatcher::invoke(const std::shared_ptr<AppStore>& store, std::string_view command,
                               std::string_view args_json, const Responder& respond, const PdfHost& pdf_host) {
  const Command* found = find_command(command);
  if (found == nullptr) return false;
  if (found->runs_on == RunsOn::WorkerPool) {
    run_on_worker_pool(worker_pool_, *found, args_json, respond, pdf_host.for_call());
  } else {
    run_here(*found, store, args_json, respond);
  }
  return true;
}

bool CommandDispatcher::dispatch(const std::shared_ptr<AppStore>& store, std::string_view command,
                                 std::string_view args_json, const Responder& respond, const PdfHost& pdf_host) {
  const Command* found = find_command(command);
  if (found == nullptr) return false;
  if (found->runs_on == RunsOn::WorkerPool) return invoke(store, command, args_json, respond, pdf_host);
  data_file_thread_.post([found, store, args = std::string(args_json), respond] { run_here(*found, store, args, respond); });
  return true;
}

void CommandDispatcher::read_state_ahead(const std::shared_ptr<AppStore>& store) {
  if (!store) return;
  data_file_thread_.post([store] {
    try {
      dv::read_state_ahead(*store);
    } catch (...) {
      // Nothing read ahead: the page's load reads the database itself.
    }
  });
}

bool CommandDispatcher::on_run_event(const std::shared_ptr<AppStore>& store, RunEvent event) {
  if (event != RunEvent::Exit || !store) return false;
  try {
    wait_for_commands();
    return close_backup_at_exit(*store);
  } catch (...) {
    // The window is gone and nobody is left to tell; the exit goes on.
    return false;
  }
}

}  // namespace dv
