/*
 * Maps each command name the page may call to where it runs and to a handler. The handler reads
 * the JSON arguments, calls the command body and turns its outcome into a Reply. Handlers read
 * their arguments through InvokeArgs and return the first argument failure as an error reply
 * before touching the store. The backup and restore handlers also set the store's reload guard
 * after they succeed; the guard then shapes or refuses later saves until load_state resets it.
 * find_command scans the fixed table for the exact name.
 */
#include "app/command_table.hpp"

#include <optional>

#include "app/app_store.hpp"
#include "app/backup_commands.hpp"
#include "app/commands.hpp"
#include "app/invoke_args.hpp"
#include "app/pdf_call.hpp"
#include "base/utf8_text.hpp"

namespace dv {

namespace {

Reply success(std::string json) { return Reply{true, std::move(json)}; }
// A successful Status carries no value, so the page receives the JSON literal null; a failed one
// becomes an error reply with its text.
Reply reply_of(const Status& status) { return status ? success("null") : error_reply(status.error()); }
// The text of a successful Result is already JSON and is passed through unchanged.
Reply reply_of(const Result<std::string>& json) { return json ? success(*json) : error_reply(json.error()); }

// A command without arguments still reads them: a call whose arguments are no JSON object is refused.
std::optional<Reply> refuse_unreadable(std::string_view command, std::string_view args_json) {
  // Fails when the text does not parse or its root is not an object; an empty text is read as {},
  // so a call sent with no text passes.
  if (Status readable = InvokeArgs(command, args_json).no_arguments(); !readable) return error_reply(readable.error());
  return std::nullopt;
}

Reply init_app_call(CommandContext& context, std::string_view args_json) {
  if (auto refused = refuse_unreadable("init_app", args_json)) return *refused;
  return success(init_app(*context.store));
}

Reply load_state_call(CommandContext& context, std::string_view args_json) {
  if (auto refused = refuse_unreadable("load_state", args_json)) return *refused;
  return reply_of(load_state(*context.store, context.store->reload_guard));
}

Reply save_dataset_call(CommandContext& context, std::string_view args_json) {
  // Arguments are read in the order data, clearMonths, skipBackup; the first one missing or
  // unreadable is the one reported, and the store is not touched.
  const InvokeArgs args("save_dataset_cmd", args_json);
  Result<Dataset> data = args.dataset_argument("data");
  if (!data) return error_reply(data.error());
  const Result<bool> clear_months = args.bool_argument("clearMonths");
  if (!clear_months) return error_reply(clear_months.error());
  const Result<bool> skip_backup = args.bool_argument("skipBackup");
  if (!skip_backup) return error_reply(skip_backup.error());
  AppStore& store = *context.store;
  return reply_of(save_dataset_cmd(store, store.reload_guard, std::move(*data), *clear_months, *skip_backup));
}

Reply save_month_call(CommandContext& context, std::string_view args_json) {
  const Result<SavedMonth> saved = InvokeArgs("save_month_cmd", args_json).saved_month_argument("saved");
  if (!saved) return error_reply(saved.error());
  return reply_of(save_month_cmd(*context.store, context.store->reload_guard, *saved));
}

Reply list_backups_call(CommandContext& context, std::string_view args_json) {
  if (auto refused = refuse_unreadable("list_backups", args_json)) return *refused;
  return success(list_backups(*context.store));
}

Reply backup_to_folder_call(CommandContext& context, std::string_view args_json) {
  const Result<std::string> folder = InvokeArgs("backup_to_folder", args_json).string_argument("folder");
  if (!folder) return error_reply(folder.error());
  const Result<BackupInfo> copy = backup_to_folder(*context.store, *folder);
  if (!copy) return error_reply(copy.error());
  // Recorded only after the copy succeeded: until the next successful load_state, save_dataset_cmd
  // writes this folder and time into the dataset's settings; a copy with no modified time records
  // an empty time.
  context.store->reload_guard.offpc = OffpcRows{*folder, copy->modified_at.value_or("")};
  return success(backup_info_json(*copy));
}

Reply restore_backup_call(CommandContext& context, std::string_view args_json) {
  const Result<std::string> path = InvokeArgs("restore_backup", args_json).string_argument("path");
  if (!path) return error_reply(path.error());
  const Status restored = restore_backup(*context.store, *path);
  // A successful restore replaces the whole guard: saves are refused until the page reloads, and
  // any off-PC rows recorded earlier are dropped; a failed restore leaves the guard as it was.
  if (restored) context.store->reload_guard = ReloadGuard{.restored = true, .offpc = std::nullopt};
  return reply_of(restored);
}

Reply save_schedule_pdf_call(CommandContext& context, std::string_view args_json) {
  // Uses only the PDF host, not the store; the table runs it on the worker pool.
  return save_schedule_pdf_reply(args_json, context.pdf_host);
}

// find_command returns the first entry with a matching name, so each name must appear once.
constexpr Command kCommands[] = {
    {"init_app", RunsOn::DataFileThread, &init_app_call},
    {"load_state", RunsOn::DataFileThread, &load_state_call},
    {"save_dataset_cmd", RunsOn::DataFileThread, &save_dataset_call},
    {"save_month_cmd", RunsOn::DataFileThread, &save_month_call},
    {"list_backups", RunsOn::DataFileThread, &list_backups_call},
    {"backup_to_folder", RunsOn::DataFileThread, &backup_to_folder_call},
    {"restore_backup", RunsOn::DataFileThread, &restore_backup_call},
    {"save_schedule_pdf", RunsOn::WorkerPool, &save_schedule_pdf_call},
};

}  // namespace

// Every failure reply passes through here, the argument readers' rejections included.
Reply error_reply(const std::string& text) { return Reply{false, lossy_utf8(text)}; }

const Command* find_command(std::string_view name) {
  // The length is compared before the bytes.
  for (const Command& command : kCommands) {
    if (command.name.size() == name.size() && command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace dv
