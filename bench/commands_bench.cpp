// `save_dataset_cmd` through the dispatcher, from the call's JSON text to its reply, and
// `load_state` to its reply text, on the three shared fixtures, beside bare baselines of the
// same run on the same rows:
//   save baseline: the fastest parse of the same call text (simdjson) plus the same rows
//                  written with prepared statements in one transaction, no JSON involved;
//   load baseline: the same rows read with prepared statements plus one copy of a text as
//                  long as the reply.
// Each iteration runs the command and then its baseline, timed apart; prints the ratio of the
// command to its baseline, of the means and of the fastest iterations, and of the load to the
// save baseline (goal for the large fixture: at most 1.3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/app_store.hpp"
#include "app/command_bridge.hpp"
#include "bench_commands.hpp"
#include "repo/json_value.hpp"
#include "store/db.hpp"

namespace {

namespace fs = std::filesystem;

const char* const kFixtures[] = {"small", "medium", "large"};
// The tables a dataset save replaces.
const char* const kSavedTables[] = {"person",   "shift",        "rotation",        "time_off_type",
                                    "assignment", "weekday_rule", "time_off",       "event",
                                    "event_exception", "day_override", "settings"};

using dv::bench::call;
using dv::bench::save_call_text;
using dv::bench::stop;

// A real start on a Documents folder of its own, removed afterwards.
struct BenchStart {
  BenchStart() {
    std::string pattern = (fs::temp_directory_path() / "dovanta-commands-bench-XXXXXX").string();
    documents = mkdtemp(pattern.data());
    store = dv::setup_hook(documents);
  }
  ~BenchStart() {
    store.reset();
    std::error_code ignored;
    fs::remove_all(documents, ignored);
  }
  fs::path documents;
  std::shared_ptr<dv::AppStore> store;
};

using Value = std::variant<std::monostate, std::int64_t, double, std::string>;
struct TableRows {
  std::string name;
  int columns = 0;
  std::vector<std::vector<Value>> rows;
};

// Every row of the saved tables, read once outside the timing.
std::vector<TableRows> read_rows(sqlite3* db) {
  std::vector<TableRows> tables;
  for (const char* name : kSavedTables) {
    dv::Result<dv::Statement> select = dv::Statement::prepare(db, std::string("SELECT * FROM ") + name);
    if (!select) stop(select.error());
    TableRows table{name, sqlite3_column_count(select->get()), {}};
    while (select->step() == SQLITE_ROW) {
      std::vector<Value> row;
      for (int c = 0; c < table.columns; ++c) {
        switch (select->column_type(c)) {
          case SQLITE_NULL: row.emplace_back(); break;
          case SQLITE_INTEGER: row.emplace_back(select->column_int(c)); break;
          case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(select->get(), c)); break;
          default: row.emplace_back(select->column_text(c));
        }
      }
      table.rows.push_back(std::move(row));
    }
    tables.push_back(std::move(table));
  }
  return tables;
}

void write_rows(sqlite3* db, const std::vector<TableRows>& tables) {
  if (!dv::exec(db, "PRAGMA foreign_keys=OFF; BEGIN DEFERRED")) stop("begin");
  for (const TableRows& table : tables) {
    if (!dv::exec(db, ("DELETE FROM " + table.name).c_str())) stop("delete");
    std::string sql = "INSERT INTO " + table.name + " VALUES (";
    for (int c = 0; c < table.columns; ++c) sql += c == 0 ? "?" : ",?";
    dv::Result<dv::Statement> insert = dv::Statement::prepare(db, sql + ")");
    if (!insert) stop(insert.error());
    for (const std::vector<Value>& row : table.rows) {
      insert->reset();
      for (int c = 0; c < table.columns; ++c) {
        const Value& v = row[static_cast<std::size_t>(c)];
        if (const auto* i = std::get_if<std::int64_t>(&v)) insert->bind(c + 1, *i);
        else if (const auto* d = std::get_if<double>(&v)) sqlite3_bind_double(insert->get(), c + 1, *d);
        else if (const auto* s = std::get_if<std::string>(&v)) insert->bind(c + 1, std::string_view(*s));
        else insert->bind_null(c + 1);
      }
      if (!insert->run()) stop("insert");
    }
  }
  if (!dv::exec(db, "COMMIT; PRAGMA foreign_keys=ON")) stop("commit");
}

std::size_t read_every_column(sqlite3* db) {
  std::size_t bytes = 0;
  for (const char* name : kSavedTables) {
    dv::Result<dv::Statement> select = dv::Statement::prepare(db, std::string("SELECT * FROM ") + name);
    if (!select) stop(select.error());
    const int columns = sqlite3_column_count(select->get());
    while (select->step() == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) {
        if (select->column_type(c) == SQLITE_INTEGER) bytes += static_cast<std::size_t>(select->column_int(c) & 1);
        else bytes += select->column_text(c).size();
      }
    }
  }
  return bytes;
}

// Times the command and its baseline alternately in every iteration, so that a busy machine
// weighs on both alike; keeps each side's total and fastest iteration.
struct PairTimes {
  double command_total = 0, baseline_total = 0;
  double command_best = 1e30, baseline_best = 1e30;
  int runs = 0;
  void add(double command, double baseline) {
    command_total += command;
    baseline_total += baseline;
    command_best = std::min(command_best, command);
    baseline_best = std::min(baseline_best, baseline);
    ++runs;
  }
};
std::map<std::string, PairTimes> pair_times;

template <class Command, class Baseline>
void alternate(benchmark::State& state, const std::string& key, Command command, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  PairTimes& times = pair_times[key];
  for (auto _ : state) {
    const auto t0 = Clock::now();
    command();
    const auto t1 = Clock::now();
    baseline();
    const auto t2 = Clock::now();
    times.add(std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count());
  }
}

void save_pair(benchmark::State& state, const std::string& fixture) {
  BenchStart measured, bare;
  const std::string args = save_call_text(fixture);
  if (!call(bare.store, "save_dataset_cmd", args).ok) stop("seed save");
  auto db = bare.store->db.lock();
  const std::vector<TableRows> rows = read_rows(db->get());
  alternate(
      state, "save/" + fixture,
      [&] {
        dv::Reply reply = call(measured.store, "save_dataset_cmd", args);
        if (!reply.ok) stop(reply.text);
        benchmark::DoNotOptimize(reply);
      },
      [&] {
        dv::Result<dv::JsonDocument> parsed = dv::JsonDocument::parse(args);
        benchmark::DoNotOptimize(parsed);
        write_rows(db->get(), rows);
      });
}

void load_pair(benchmark::State& state, const std::string& fixture) {
  BenchStart start;
  if (!call(start.store, "save_dataset_cmd", save_call_text(fixture)).ok) stop("seed save");
  const std::string reply_text = call(start.store, "load_state", "{}").text;
  alternate(
      state, "load/" + fixture,
      [&] {
        dv::Reply reply = call(start.store, "load_state", "{}");
        if (!reply.ok) stop(reply.text);
        benchmark::DoNotOptimize(reply);
      },
      [&] {
        auto db = start.store->db.lock();
        benchmark::DoNotOptimize(read_every_column(db->get()));
        std::string copy;
        copy.reserve(reply_text.size());
        copy.append(reply_text);
        benchmark::DoNotOptimize(copy);
      });
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : kFixtures) {
    const std::string n = name;
    benchmark::RegisterBenchmark(("save_dataset_cmd_then_baseline/" + n).c_str(), save_pair, n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("load_state_then_baseline/" + n).c_str(), load_pair, n)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const char* kind : {"save", "load"}) {
    for (const char* name : kFixtures) {
      const auto found = pair_times.find(std::string(kind) + "/" + name);
      if (found == pair_times.end() || found->second.runs == 0) continue;
      const PairTimes& t = found->second;
      std::printf("%s/baseline %-6s mean %.3f (%.3f / %.3f ms)  fastest %.3f (%.3f / %.3f ms)%s\n", kind, name,
                  t.command_total / t.baseline_total, t.command_total / t.runs * 1e3, t.baseline_total / t.runs * 1e3,
                  t.command_best / t.baseline_best, t.command_best * 1e3, t.baseline_best * 1e3,
                  std::string(kind) == "save" && std::string(name) == "large" ? "  goal <= 1.3" : "");
    }
  }
  // The load reply against the save baseline as well (the bare cost of writing the same rows plus
  // parsing the same text), since both commands are held to that one baseline.
  for (const char* name : kFixtures) {
    const auto load = pair_times.find(std::string("load/") + name);
    const auto save = pair_times.find(std::string("save/") + name);
    if (load == pair_times.end() || save == pair_times.end() || load->second.runs == 0 || save->second.runs == 0) continue;
    const double load_mean = load->second.command_total / load->second.runs;
    const double save_baseline_mean = save->second.baseline_total / save->second.runs;
    std::printf("load/save-baseline %-6s mean %.3f (%.3f / %.3f ms)%s\n", name, load_mean / save_baseline_mean,
                load_mean * 1e3, save_baseline_mean * 1e3, std::string(name) == "large" ? "  goal <= 1.3" : "");
  }
  benchmark::Shutdown();
  return 0;
}
