// The application's side of the bridge: the start-up hook, the command dispatcher and the
// run-event callback that the program entry hands to the shell. Nothing here touches GTK or WebKit.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/app_port.hpp"
#include "pdf/save_schedule_pdf.hpp"

namespace dv {

struct AppStore;

// Start-up hook, on the main thread once the window exists: settles the data folder in
// `documents` and opens the database. Never fails; the fallback start is part of it.
std::shared_ptr<AppStore> setup_hook(const std::filesystem::path& documents);

// The command dispatcher, on the main thread. Returns false when no command has this name
// (the shell then rejects the call with its unknown-command text); otherwise `respond` is
// called once, now or later. `pdf_host` is the shell's side of the PDF command (none without
// a window); it is copied for a command that runs later.
bool invoke_handler(const std::shared_ptr<AppStore>& store, std::string_view command, std::string_view args_json,
                    const Responder& respond, const PdfHost& pdf_host = PdfHost{});

// The program's dispatcher: the same commands, but those that read or write the data file run one
// at a time, in the order they arrive, on a thread of their own, so a whole-dataset save never
// holds up the window. Replies, refusals and their order stay those of `invoke_handler`.
bool dispatch_command(const std::shared_ptr<AppStore>& store, std::string_view command, std::string_view args_json,
                      const Responder& respond, const PdfHost& pdf_host = PdfHost{});

// Run-event callback, on the main thread; acts on the exit event only: once every command handed to
// `dispatch_command` has ended, the close backup.
void on_run_event(const std::shared_ptr<AppStore>& store, RunEvent event);

}  // namespace dv
