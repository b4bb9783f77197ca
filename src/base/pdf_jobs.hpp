// The Save as PDF commands under way, as the program's way out sees them. A close lets each one
// finish before the window goes (its print needs the window); the exit lets each one put its file
// in place, or removes the new file it was writing once it cannot wait any longer, so that nothing
// but the chosen name is ever left in the chosen folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace dv {

// How long a close waits for the commands under way: a print's own 30 s, and a few seconds more
// for its file to be synced and to take its name.
inline constexpr std::chrono::seconds kPdfJobsCloseWait{35};
// How long the exit, once the window has gone, still waits for a command that has printed to put
// its file in place before it removes that file.
inline constexpr std::chrono::seconds kPdfJobsExitWait{5};

class PdfJobs {
 public:
  struct State;

  // One command, from its hand-over to a worker until the last copy of it goes.
  class Job {
   public:
    Job(std::shared_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // The new file the command writes: `remove` takes it away, and keeps it from taking its name,
    // when the program ends before the command does (at once when the exit has already removed
    // the files). Called at most once, from any thread.
    void keep_file(std::function<void()> remove);

   private:
    std::shared_ptr<State> state_;
    std::uint64_t id_;
  };

  PdfJobs();

  // A command is handed over (on the thread that hands it over, before the handing).
  std::shared_ptr<Job> begin();

  // Whether no command is under way.
  bool idle() const;

  // `then` runs once no command is under way: at once on this thread when none is, else on the
  // thread that ends the last one.
  void when_idle(std::function<void()> then);

  // Waits until no command is under way, for at most `limit`, and not at all once waits are cut.
  // True when none is left.
  bool wait_until_idle(std::chrono::milliseconds limit);

  // From now on nothing waits for the commands (the program must end within moments); a wait
  // under way ends at once.
  void cut_waits();

  // Removes the new files of the commands still under way, and every one made from now on.
  void remove_files();

 private:
  std::shared_ptr<State> state_;
};

}  // namespace dv
