// What passes between the application and the shell that hosts it: one reply to a page call,
// the responder that delivers it, the window's run events and the application as the shell
// sees it. Nothing here touches GTK.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace dv {

// One reply to the page. ok: `text` is the JSON text of the value ("null" for none).
// Not ok: `text` is the plain rejection text (the page receives it as a string).
struct Reply {
  bool ok;
  std::string text;
};

// Delivers a reply. May be called from any thread, exactly once per call; the shell settles
// the page's promise on the main thread.
using Responder = std::function<void(Reply)>;

enum class RunEvent { Ready, Exit };

// The application the shell hosts, handed to it at start. Every call comes on the main thread,
// but end_soon.
class Application {
 public:
  virtual ~Application() = default;

  // Once the window exists, before the ready event: settles the data folder in `documents`.
  virtual void setup(const std::filesystem::path& documents) = 0;

  // One page call that is no plugin's. Returns false when no command has this name (the shell
  // then rejects the call with its unknown-command text); otherwise `respond` is called once,
  // now or later.
  virtual bool invoke(std::string_view command, std::string_view args_json, const Responder& respond) = 0;

  // The run events: Ready once after setup, Exit once when the window is gone.
  virtual void on_run_event(RunEvent event) = 0;

  // One line for the program's log (how the window ended, what it could not save). Ignored
  // before setup and when the log cannot be written.
  virtual void log(std::string_view message) = 0;

  // A second termination signal: the program must end within moments, whatever holds the data
  // file or a PDF being written. The way out waits for the data file at most once more and no
  // longer for the PDF commands under way, and its log says so. From any thread, at any time.
  virtual void end_soon() = 0;
};

}  // namespace dv
