// Memory of `restore_backup` on gigabyte files: the peak resident memory of a process that starts
// on a data folder of its own and restores a chosen file through the dispatcher, beside the
// baseline of the same run: the same process that starts and loads the schedule without
// restoring. Files, each 1 GiB and written in full (no holes):
//   a backup followed by data up to 1 GiB      (restored: SQLite reads only the database's pages);
//   a SQLite database of another program       (refused after SQLite has checked every page);
//   a file that does not begin as a database   (refused having read its first bytes).
// Prints each peak, its excess over the baseline and the time (goal: every peak below 200 MB).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/app_store.hpp"
#include "app/command_bridge.hpp"
#include "backup/copies.hpp"
#include "bench_commands.hpp"
#include "store/db.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFileSize = std::uint64_t{1} << 30;
constexpr std::size_t kChunk = std::size_t{1} << 20;

using dv::bench::call;
using dv::bench::stop;

// Appends pseudo-random bytes to `file` until it is kFileSize long.
void fill_up(const fs::path& file) {
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> chunk(kChunk / sizeof(std::uint64_t));
  std::ofstream out(file, std::ios::binary | std::ios::app);
  for (std::uint64_t size = fs::file_size(file); size < kFileSize;) {
    for (auto& word : chunk) word = random();
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, kFileSize - size));
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(count));
    size += count;
  }
  if (!out) stop("could not write " + file.string());
}

// A backup of the medium schedule, then data up to 1 GiB.
void make_backup_with_tail(const fs::path& folder, const fs::path& file) {
  const auto store = dv::setup_hook(folder / "source");
  if (!call(store, "save_dataset_cmd", dv::bench::save_call_text("medium")).ok) stop("the source schedule was not saved");
  {
    auto db = store->db.lock();
    if (!dv::vacuum_into(db->get(), file)) stop("the backup was not written");
  }
  fill_up(file);
}

// A database of another program: one table of 1 MiB random blobs, 1 GiB in all.
void make_other_database(const fs::path& file) {
  dv::Result<dv::Connection> db = dv::open_connection(file.string(), dv::kReadWriteFlags);
  if (!db) stop(db.error());
  const std::string rows = std::to_string(kFileSize / kChunk - 2);
  const std::string sql = "PRAGMA journal_mode=OFF; CREATE TABLE blobs (b);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + rows +
                          ") INSERT INTO blobs SELECT randomblob(" + std::to_string(kChunk) + ") FROM n;";
  if (!dv::exec(db->get(), sql.c_str())) stop("the other database was not written");
}

// A file that does not begin as a database (a video's first bytes), 1 GiB.
void make_video(const fs::path& file) {
  std::ofstream(file, std::ios::binary) << std::string("\x1a\x45\xdf\xa3", 4);
  fill_up(file);
}

struct Measure {
  long peak_kilobytes;
  double seconds;
  std::string outcome;
};

// Runs `body` in a child: a start on a Documents folder of its own, then `body`; its peak
// resident memory, time and outcome.
Measure in_child(const fs::path& documents, const std::function<std::string(const std::shared_ptr<dv::AppStore>&)>& body) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) stop("no pipe");
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) stop("no child");
  if (child == 0) {
    const auto store = dv::setup_hook(documents);
    if (!call(store, "save_dataset_cmd", dv::bench::save_call_text("medium")).ok) ::_exit(2);
    const std::string outcome = body(store);
    (void)!::write(pipe_ends[1], outcome.data(), outcome.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string outcome;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) outcome.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) stop("the child failed");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  return Measure{usage.ru_maxrss, took.count(), outcome};
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "dovanta-restore-bench-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  struct Removal {
    fs::path folder;
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } removal{folder};

  std::printf("making three files of %llu MiB in %s ...\n", static_cast<unsigned long long>(kFileSize >> 20), folder.c_str());
  const fs::path backup = folder / "backup-with-tail.sqlite";
  const fs::path other = folder / "other-program.sqlite";
  const fs::path video = folder / "holiday.webm";
  make_backup_with_tail(folder, backup);
  make_other_database(other);
  make_video(video);

  const Measure baseline = in_child(folder / "baseline", [](const std::shared_ptr<dv::AppStore>& store) {
    return call(store, "load_state", "{}").ok ? std::string("loaded") : std::string("load failed");
  });
  std::printf("%-44s peak %7.1f MB  %6.2f s  %s\n", "baseline: start, save and load, no restore", baseline.peak_kilobytes / 1024.0,
              baseline.seconds, baseline.outcome.c_str());

  int over_goal = 0;
  for (const auto& [name, file] : std::vector<std::pair<std::string, fs::path>>{
           {"restore: backup + data up to 1 GiB", backup},
           {"restore: 1 GiB database of another program", other},
           {"restore: 1 GiB file that is no database", video}}) {
    const std::string args = "{\"path\":" + nlohmann::json(file.string()).dump() + "}";
    const Measure m = in_child(folder / ("documents-" + file.stem().string()), [&args](const std::shared_ptr<dv::AppStore>& store) {
      const dv::Reply reply = call(store, "restore_backup", args);
      return reply.ok ? std::string("restored") : "refused: " + reply.text;
    });
    std::printf("%-44s peak %7.1f MB  %6.2f s  %s  (%+.1f MB over the baseline)\n", name.c_str(), m.peak_kilobytes / 1024.0,
                m.seconds, m.outcome.c_str(), (m.peak_kilobytes - baseline.peak_kilobytes) / 1024.0);
    if (m.peak_kilobytes >= 200 * 1024) ++over_goal;
  }
  std::printf("goal: every restore's peak below 200 MB: %s\n", over_goal == 0 ? "met" : "NOT met");
  return over_goal == 0 ? 0 : 1;
}
