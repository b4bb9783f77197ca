// Show requests: a later start of the program asks the running one, which holds the data folder's
// lock, to show its window. The channel is a socket file beside the lock file in the data folder,
// so every start that finds the lock finds the socket, whatever its environment, and only this
// user can make names there. Both sides reach it through the data folder's descriptor, as the lock
// opened it, so the address fits however long the folder's path is. Every peer's user is checked,
// and connections are taken on a thread of their own, so nothing a client does holds the main
// thread.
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

#include "base/file_descriptor.hpp"
#include "base/instance_lock.hpp"
#include "base/result.hpp"

namespace dv {

// The socket of the program that holds the data folder's lock, as an address that leads to it
// through `lock`'s descriptor of the data folder.
std::filesystem::path show_socket_path(const InstanceLock& lock);

class ShowRequestServer {
 public:
  // Listens at the socket's name in the data folder of `lock`, which this program holds, and
  // answers every peer whose user is `peer_uid`; other peers are closed unanswered. Whatever is
  // left at the name is moved out of the way first, never followed: a socket (of a program that
  // ended) is removed, anything else (a folder, a file, a link) is renamed beside it. Refused
  // when other users may change the data folder.
  static Result<std::unique_ptr<ShowRequestServer>> start(const InstanceLock& lock, uid_t peer_uid = ::getuid());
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
  ShowRequestServer(FileDescriptor folder, int listen_fd, int wake_read, int wake_write, uid_t peer_uid);
  void serve();
  void answer(int client);

  FileDescriptor folder_;  // the data folder, where the socket's name is removed at the end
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
