#include "base/lock_holder.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace dv {

namespace {

// A line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10953202 0 EOF"; a process that
// waits for the lock has "->" after the number and is no holder.
std::optional<pid_t> holder_in_line(const std::string& line, FileIdentity lock) {
  std::istringstream fields(line);
  std::string number, kind, mode, access, pid, file;
  if (!(fields >> number >> kind >> mode >> access >> pid >> file) || kind != "FLOCK") return std::nullopt;
  unsigned major_number = 0, minor_number = 0;
  unsigned long long inode = 0;
  char rest = 0;
  if (std::sscanf(file.c_str(), "%x:%x:%llu%c", &major_number, &minor_number, &inode, &rest) != 3) return std::nullopt;
  if (major_number != major(lock.device) || minor_number != minor(lock.device) || inode != lock.inode) {
    return std::nullopt;
  }
  try {
    const long value = std::stol(pid);
    if (value > 0) return static_cast<pid_t>(value);
  } catch (...) {
  }
  return std::nullopt;  // a process of another pid namespace
}

std::optional<uid_t> effective_user_of(const std::string& process) {
  std::ifstream status(process + "/status");
  for (std::string line; std::getline(status, line);) {
    unsigned long real = 0, effective = 0;
    if (std::sscanf(line.c_str(), "Uid: %lu %lu", &real, &effective) == 2) return static_cast<uid_t>(effective);
  }
  return std::nullopt;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The path a process's executable was started from; a file replaced since (an update) keeps its
// path with " (deleted)" after it, which is left off.
std::string executable_path(const std::string& process) {
  std::error_code ec;
  std::string path = std::filesystem::read_symlink(process + "/exe", ec).string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return ec ? std::string() : path;
}

// Whether the process runs this program: the same executable file, or one at the same path (this
// program before an update replaced it, or after).
bool runs_this_program(const std::string& process) {
  if (same_file(process + "/exe", "/proc/self/exe")) return true;
  const std::string path = executable_path(process);
  return !path.empty() && path == executable_path("/proc/self");
}

std::string user_name(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->pw_name;
  return "user " + std::to_string(uid);
}

}  // namespace

std::optional<LockHolder> find_lock_holder(FileIdentity lock) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    const std::optional<pid_t> pid = holder_in_line(line, lock);
    if (!pid) continue;
    LockHolder holder;
    holder.pid = *pid;
    const std::string process = "/proc/" + std::to_string(*pid);
    holder.uid = effective_user_of(process);
    std::ifstream comm(process + "/comm");
    std::getline(comm, holder.name);
    holder.this_program = runs_this_program(process);
    return holder;
  }
  return std::nullopt;
}

std::string lock_held_message(const std::filesystem::path& data_folder, const std::optional<LockHolder>& holder) {
  const std::string again = ". Start Dovanta again once that program has ended.";
  if (!holder) {
    return "Dovanta cannot start: a program that does not answer as Dovanta does holds the lock on its data folder " +
           data_folder.string() + again;
  }
  std::string who = holder->name.empty() ? "" : holder->name + " ";
  who += "(process " + std::to_string(holder->pid) + ")";
  if (holder->uid && *holder->uid != ::geteuid()) {
    who += ", run by another user of this computer, " + user_name(*holder->uid);
  }
  return "Dovanta cannot start: another program, not Dovanta, holds the lock on its data folder " +
         data_folder.string() + ": " + who + again;
}

}  // namespace dv
