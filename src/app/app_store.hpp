// The host's one shared application state and its poisonable locks.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "app/commands_reload_guard.hpp"
#include "store/db.hpp"

namespace dv {

// A mutex around a value that is marked poisoned for good when a holder's scope ends by an
// exception (the guard is destroyed during stack unwinding). A poisoned lock can still be taken.
template <class T>
class PoisonableMutex {
 public:
  explicit PoisonableMutex(T value) : value_(std::move(value)) {}
  PoisonableMutex(const PoisonableMutex&) = delete;
  PoisonableMutex& operator=(const PoisonableMutex&) = delete;

  class Guard {
   public:
    explicit Guard(PoisonableMutex& owner)
        : owner_(&owner), lock_(owner.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}
    Guard(Guard&& other) noexcept = default;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (owner_ != nullptr && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) {
        owner_->poisoned_ = true;
      }
    }
    // Whether the lock was poisoned when this guard took it, or since.
    bool poisoned() const { return owner_->poisoned_; }
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }

   private:
    PoisonableMutex* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  Guard lock() { return Guard(*this); }

  // Marks the lock poisoned (what a holder that ends abnormally leaves behind).
  void poison() {
    std::lock_guard<std::mutex> hold(mutex_);
    poisoned_ = true;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // written and read only under mutex_
  T value_;
};

// The text `load_state` answers, with the connection's `PRAGMA data_version` when it was read:
// another connection's commit to the file since then changes that number.
struct StateReadAhead {
  std::string text;
  std::int64_t data_version = 0;
  bool operator==(const StateReadAhead&) const = default;
};

struct AppStore {
  AppStore(std::filesystem::path dir, Connection connection, std::optional<std::string> error, bool restore)
      : data_dir(std::move(dir)), db(std::move(connection)), open_error(std::move(error)), needs_restore(restore) {}

  const std::filesystem::path data_dir;
  PoisonableMutex<Connection> db;
  PoisonableMutex<std::optional<std::string>> open_error;
  PoisonableMutex<bool> needs_restore;
  // Read and written only by the thread that runs the data-file commands.
  ReloadGuard reload_guard;
  // What `load_state` answers, read at start before the page asks; it stands for the database
  // only until a command other than `init_app` runs (see the command bridge), and only while no
  // other program has changed the file since. Same thread.
  std::optional<StateReadAhead> state_read_ahead;
  // The last log line of a data file that another program put in place and that could not be
  // used, so that each retry does not log it again. Under the database lock.
  std::string data_file_failure_logged;

  // The flag; true when its lock is poisoned.
  bool read_needs_restore() {
    auto guard = needs_restore.lock();
    return guard.poisoned() || *guard;
  }
  // The start-up message; none when its lock is poisoned.
  std::optional<std::string> read_open_error() {
    auto guard = open_error.lock();
    if (guard.poisoned()) return std::nullopt;
    return *guard;
  }
};

inline constexpr const char* kDatabaseLockPoisoned = "Database lock was poisoned.";

}  // namespace dv
