// Show requests: a later start of the program asks the running one, which holds the data folder's
// lock, to show its window. The channel is a socket file in a folder that only this user can
// enter (the user's runtime folder, else a private folder of ours), named after the lock file's
// identity; every peer's user is checked, and connections are taken on a thread of their own, so
// nothing a client does holds the main thread.
//
// The answer is one line: "shown" (the window will be brought to the front) or "closing" (the
// program's close has begun: the asking start waits for it to end and then runs itself).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/instance_lock.hpp"
#include "base/result.hpp"

namespace dv {

// The folder for this user's sockets: XDG_RUNTIME_DIR when it is a folder of this user that no
// one else may enter, else /tmp/dovanta-<uid>, made with mode 0700 when missing and refused
// when it is a link, someone else's, or open to others.
Result<std::filesystem::path> private_socket_folder();

// The socket of the program that holds the lock `lock` (a file in `folder`).
std::filesystem::path show_socket_path(const std::filesystem::path& folder, FileIdentity lock);

class ShowRequestServer {
 public:
  // Listens at `socket_path` (replacing what a program that ended left there) and answers every
  // peer whose user is `peer_uid`; other peers are closed unanswered.
  static Result<std::unique_ptr<ShowRequestServer>> start(const std::filesystem::path& socket_path,
                                                          uid_t peer_uid = ::getuid());
  // Stops answering and removes the socket file.
  ~ShowRequestServer();
  ShowRequestServer(const ShowRequestServer&) = delete;
  ShowRequestServer& operator=(const ShowRequestServer&) = delete;

  // Called on the server's thread for each request answered "shown"; none (or empty) until set.
  void set_handler(std::function<void()> on_show);
  // From now on every request is answered "closing" and the handler is no longer called.
  void begin_close() { closing_ = true; }
  // The close was called off (the planner kept the window open): requests are answered "shown" again.
  void end_close() { closing_ = false; }

 private:
  ShowRequestServer(std::filesystem::path socket_path, int listen_fd, int wake_read, int wake_write, uid_t peer_uid);
  void serve();
  void answer(int client);

  std::filesystem::path socket_path_;
  int listen_fd_;
  int wake_read_;
  int wake_write_;
  uid_t peer_uid_;
  std::atomic<bool> closing_{false};
  std::mutex handler_mutex_;
  std::function<void()> on_show_;
  std::thread thread_;
};

enum class ShowAnswer { Shown, Closing, Unreachable };

struct ShowAskLimits {
  std::chrono::milliseconds connect{1000};  // while the listener's queue is full
  std::chrono::milliseconds answer{2000};   // for its line once connected
};

// Asks the program listening at `socket_path` to show its window. Unreachable when nothing of this
// user listens there or it does not answer in time.
ShowAnswer ask_to_show(const std::filesystem::path& socket_path, ShowAskLimits limits = {});

}  // namespace dv
