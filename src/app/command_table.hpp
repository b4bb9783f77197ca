// The eight commands the page calls: each one's name, where it runs and its handler. The
// dispatcher finds a command here by its exact name and runs its handler in its place.
#pragma once

#include <string>
#include <string_view>

#include "base/app_port.hpp"
#include "base/command_entry.hpp"
#include "pdf/save_schedule_pdf.hpp"

namespace dv {

struct AppStore;

// What a handler works on: the application state (none before the start-up hook has run; the
// dispatcher refuses the data-file commands then) with its reload guard, and the shell's side of
// the PDF command (empty without a window).
struct CommandContext {
  AppStore* store;
  const PdfHost& pdf_host;
};

// Reads the call's arguments from `args_json` and replies; may throw (the dispatcher replies
// with the failure text then). The commands run on the data-file thread (the caller's thread
// under `CommandDispatcher::invoke`, the data-file thread under `CommandDispatcher::dispatch`)
// or on the worker pool (the PDF print).
using CommandHandler = Reply (*)(CommandContext& context, std::string_view args_json);
using Command = CommandEntry<CommandHandler>;

// A failure as the page receives it: the text made valid UTF-8 (a path in it may not be).
Reply error_reply(const std::string& text);

// Exact, case-sensitive match; none for any other name.
const Command* find_command(std::string_view name);

}  // namespace dv
