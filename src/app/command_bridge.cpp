// The command bridge: finds a command by its exact name, reads its arguments in table order and
// runs its body; and the run-event callback, whose exit event makes the close backup.
#include "app/command_bridge.hpp"

#include <exception>
#include <future>

#include "app/app_store.hpp"
#include "app/backup_commands.hpp"
#include "app/commands.hpp"
#include "app/invoke_args.hpp"
#include "app/invoke_pdf.hpp"
#include "backup/close_backup.hpp"
#include "base/utf8_text.hpp"
#include "base/worker_pool.hpp"

namespace dv {

namespace {

enum class Command { InitApp, LoadState, SaveDataset, SaveMonth, ListBackups, BackupToFolder, RestoreBackup, SavePdf };

struct CommandName {
  std::string_view name;
  Command command;
};

constexpr CommandName kCommands[] = {
    {"init_app", Command::InitApp},
    {"load_state", Command::LoadState},
    {"save_dataset_cmd", Command::SaveDataset},
    {"save_month_cmd", Command::SaveMonth},
    {"list_backups", Command::ListBackups},
    {"backup_to_folder", Command::BackupToFolder},
    {"restore_backup", Command::RestoreBackup},
    {"save_schedule_pdf", Command::SavePdf},
};

// Exact, case-sensitive match; the length is compared before the bytes.
std::optional<Command> find_command(std::string_view name) {
  for (const CommandName& entry : kCommands) {
    if (entry.name.size() == name.size() && entry.name == name) return entry.command;
  }
  return std::nullopt;
}

Reply success(std::string json) { return Reply{true, std::move(json)}; }
// A failure text as the page receives it: always valid UTF-8 (a path in it may not be).
Reply error_reply(const std::string& text) { return Reply{false, lossy_utf8(text)}; }
Reply reply_of(const Status& status) { return status ? success("null") : error_reply(status.error()); }
Reply reply_of(const Result<std::string>& json) { return json ? success(*json) : error_reply(json.error()); }

Reply run_command(Command command, const std::shared_ptr<AppStore>& store, std::string_view name,
                  std::string_view args_json) {
  AppStore& state = *store;
  switch (command) {
    case Command::InitApp:
      return success(init_app(state));
    case Command::LoadState:
      return reply_of(load_state(state, reload_guard(store)));
    case Command::SaveDataset: {
      const InvokeArgs args(name, args_json);
      Result<Dataset> data = args.dataset_argument("data");
      if (!data) return error_reply(data.error());
      const Result<bool> clear_months = args.bool_argument("clearMonths");
      if (!clear_months) return error_reply(clear_months.error());
      const Result<bool> skip_backup = args.bool_argument("skipBackup");
      if (!skip_backup) return error_reply(skip_backup.error());
      return reply_of(save_dataset_cmd(state, reload_guard(store), std::move(*data), *clear_months, *skip_backup));
    }
    case Command::SaveMonth: {
      const Result<SavedMonth> saved = InvokeArgs(name, args_json).saved_month_argument("saved");
      if (!saved) return error_reply(saved.error());
      return reply_of(save_month_cmd(state, reload_guard(store), *saved));
    }
    case Command::ListBackups:
      return success(list_backups(state));
    case Command::BackupToFolder: {
      const Result<std::string> folder = InvokeArgs(name, args_json).string_argument("folder");
      if (!folder) return error_reply(folder.error());
      const Result<BackupInfo> copy = backup_to_folder(state, *folder);
      if (!copy) return error_reply(copy.error());
      reload_guard(store).offpc = OffpcRows{*folder, copy->modified_at.value_or("")};
      return success(backup_info_json(*copy));
    }
    case Command::RestoreBackup: {
      const Result<std::string> path = InvokeArgs(name, args_json).string_argument("path");
      if (!path) return error_reply(path.error());
      const Status restored = restore_backup(state, *path);
      if (restored) reload_guard(store) = ReloadGuard{.restored = true, .offpc = std::nullopt};
      return reply_of(restored);
    }
    case Command::SavePdf:
      break;  // handled before the state is looked at
  }
  return error_reply("Command " + std::string(name) + " not found");
}

// The one thread that runs the state commands for `dispatch_command`, in the order they were posted.
WorkerPool& command_thread() {
  static WorkerPool* thread = new WorkerPool(1);
  return *thread;
}

// Waits until every command posted so far has ended.
void wait_for_commands() {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  command_thread().post([done] { done->set_value(); });
  ended.wait();
}

}  // namespace

bool invoke_handler(const std::shared_ptr<AppStore>& store, std::string_view command, std::string_view args_json,
                    const Responder& respond) {
  const std::optional<Command> found = find_command(command);
  if (!found) return false;
  Reply reply;
  try {
    if (*found == Command::SavePdf) {
      dispatch_save_schedule_pdf(std::string(args_json), respond);  // replies from the worker
      return true;
    }
    reply = store ? run_command(*found, store, command, args_json) : error_reply("The application state is not ready.");
  } catch (const std::exception& e) {
    reply = error_reply(e.what());
  } catch (...) {
    reply = error_reply("The command failed unexpectedly.");
  }
  respond(std::move(reply));
  return true;
}

bool dispatch_command(const std::shared_ptr<AppStore>& store, std::string_view command, std::string_view args_json,
                      const Responder& respond) {
  const std::optional<Command> found = find_command(command);
  if (!found) return false;
  if (*found == Command::SavePdf) return invoke_handler(store, command, args_json, respond);
  command_thread().post([store, name = std::string(command), args = std::string(args_json), respond] {
    invoke_handler(store, name, args, respond);
  });
  return true;
}

void on_run_event(const std::shared_ptr<AppStore>& store, RunEvent event) {
  if (event != RunEvent::Exit || !store) return;
  try {
    wait_for_commands();
    close_backup_at_exit(*store);
  } catch (...) {
    // The window is gone and nobody is left to tell; the exit goes on.
  }
}

}  // namespace dv
