// One row of a command table: a command's name, where it runs and its handler. The page's own
// commands and the plugin commands are both tables of these; each dispatcher puts the call where
// its row says.
#pragma once

#include <string>
#include <string_view>

namespace dv {

// Where a command runs. MainThread: on the main thread, where the call arrives (a command that
// shows something in the window). DataFileThread: the commands that read or write the data file,
// one at a time in the order they arrive. WorkerPool: a command that waits long (a print, a
// request, a launch), on the program's worker pool, never on the main thread.
enum class RunsOn { MainThread, DataFileThread, WorkerPool };

// The refusal of a call whose arguments are not one JSON object (text that does not parse
// included), before any argument is read.
inline std::string arguments_not_an_object_text(std::string_view command) {
  return "invalid args for command `" + std::string(command) + "`: the arguments are not a JSON object";
}

template <class Handler>
struct CommandEntry {
  std::string_view name;  // fixed text (a literal) that outlives the table
  RunsOn runs_on;
  Handler handler;
};

}  // namespace dv
