// The dataset save from JSON text to committed rows and the load back to JSON text, beside
// the bare baseline of the same run: the same rows written with prepared statements in one
// transaction without any JSON, plus the parse of the same text by simdjson. Prints the ratio
// of the full save to that baseline per fixture (goal for the large one: at most 1.3).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "repo/dataset_load.hpp"
#include "repo/dataset_save.hpp"
#include "repo/record_json.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"

namespace {

namespace fs = std::filesystem;
using dv::Connection;
using dv::Dataset;

// Each name is a file testdata/<name>.json under the source folder, and main registers every
// benchmark once per name.
const char* const kFixtures[] = {"small", "medium", "large"};

// Reads the file's bytes unchanged in binary mode, so the size of the returned text is the byte
// count that the save benchmarks report as processed.
std::string fixture_text(const std::string& name) {
  std::ifstream in(fs::path(DOVANTA_SOURCE_DIR) / "testdata" / (name + ".json"), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The only error handling in the file: a failed status prints its message and ends the process
// with 1, so no benchmark goes on timing a run that did not save or migrate.
void check(const dv::Status& s, const char* what) {
  if (!s) {
    std::fprintf(stderr, "%s: %s\n", what, s.error().c_str());
    std::exit(1);
  }
}

// One database file per benchmark in a fresh folder, migrated like the program's.
struct BenchDatabase {
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder, which is why the pattern
  // is kept in a writable string.
  BenchDatabase() {
    std::string pattern = (fs::temp_directory_path() / "dovanta-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    auto opened = dv::open_connection((dir / "rostavo.sqlite").string(), dv::kReadWriteFlags);
    // A failed open ends the process with 1 and prints nothing.
    if (!opened) std::exit(1);
    db = std::move(*opened);
    check(dv::exec(db.get(), "PRAGMA foreign_keys=ON; PRAGMA journal_mode=DELETE;"), "pragmas");
    check(dv::run_migrations(db.get()), "migrations");
  }
  // The connection is closed first, so the database file is no longer open when its folder is
  // removed.
  ~BenchDatabase() {
    db.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path dir;
  Connection db;
};

// ---------------------------------------------------------------- the bare baseline

using Cell = std::variant<std::monostate, std::int64_t, std::string>;
// `insert` holds numbered placeholders, and each row's cells bind in order to ?1, ?2, and so on,
// so every row must have exactly as many cells as the statement has placeholders.
struct Table {
  std::string insert;
  std::vector<std::vector<Cell>> rows;
};

// The overloads below turn a record's fields into cells: a bool becomes the integer 1 or 0, and an
// empty optional becomes monostate, which is bound as NULL.
Cell cell(std::int64_t v) { return v; }
Cell cell(bool v) { return std::int64_t{v ? 1 : 0}; }
Cell cell(const std::string& v) { return v; }
Cell cell(const dv::OptText& v) { return v ? Cell(*v) : Cell(); }
Cell cell(const dv::OptInt& v) { return v ? Cell(*v) : Cell(); }

// Applies `row` to each record of `list`, in list order, to build one Table that shares the single
// insert text.
template <class T, class Row>
Table table(const char* sql, const std::vector<T>& list, Row row) {
  Table t{sql, {}};
  for (const T& r : list) t.rows.push_back(row(r));
  return t;
}

// The dataset's rows as plain values, made before timing starts.
std::vector<Table> plain_rows(const Dataset& d) {
  std::vector<Table> tables;
  tables.push_back(table("INSERT INTO person VALUES (?1,?2,?3,?4,?5,?6)", d.people, [](const dv::Person& r) {
    return std::vector<Cell>{cell(r.id), cell(r.badge), cell(r.name), cell(r.employment), cell(r.active), cell(r.notes)};
  }));
  tables.push_back(table("INSERT INTO shift VALUES (?1,?2,?3,?4,?5,?6,?7)", d.shifts, [](const dv::Shift& r) {
    return std::vector<Cell>{cell(r.id), cell(r.code), cell(r.label), cell(r.startTime),
                             cell(r.endTime), cell(r.printOrder), cell(r.active)};
  }));
  tables.push_back(table("INSERT INTO rotation VALUES (?1,?2,?3,?4,?5)", d.rotations, [](const dv::Rotation& r) {
    return std::vector<Cell>{cell(r.id), cell(r.name), cell(r.cycleLengthDays), cell(r.pattern), cell(r.anchorDate)};
  }));
  tables.push_back(table("INSERT INTO time_off_type VALUES (?1,?2,?3)", d.timeOffTypes, [](const dv::TimeOffType& r) {
    return std::vector<Cell>{cell(r.id), cell(r.code), cell(r.printLabel)};
  }));
  tables.push_back(table("INSERT INTO assignment VALUES (?1,?2,?3,?4,?5,?6,?7,?8)", d.assignments,
                         [](const dv::Assignment& r) {
                           return std::vector<Cell>{cell(r.id),    cell(r.personId),  cell(r.rotationId),
                                                    cell(r.shiftId), cell(r.phase),   cell(r.crewLabel),
                                                    cell(r.effectiveFrom), cell(r.effectiveTo)};
                         }));
  tables.push_back(table("INSERT INTO weekday_rule VALUES (?1,?2,?3,?4,?5,?6,?7)", d.weekdayRules,
                         [](const dv::WeekdayRule& r) {
                           return std::vector<Cell>{cell(r.id),   cell(r.personId), cell(r.weekday),
                                                    cell(r.kind), cell(r.shiftId),  cell(r.effectiveFrom),
                                                    cell(r.effectiveTo)};
                         }));
  tables.push_back(table("INSERT INTO time_off VALUES (?1,?2,?3,?4,?5,?6)", d.timeOff, [](const dv::TimeOff& r) {
    return std::vector<Cell>{cell(r.id), cell(r.personId), cell(r.typeId), cell(r.startDate), cell(r.endDate), cell(r.note)};
  }));
  tables.push_back(table("INSERT INTO event VALUES (?1,?2,?3,?4,?5,?6,?7,?8)", d.events, [](const dv::ScheduleEvent& r) {
    return std::vector<Cell>{cell(r.id),      cell(r.title),      cell(r.bold),     cell(r.startDate),
                             cell(r.endDate), cell(r.recurrence), cell(r.interval), cell(r.ruleDetail)};
  }));
  // This insert lists only event_id and date, so any other column of event_exception takes its
  // default.
  tables.push_back(table("INSERT INTO event_exception (event_id, date) VALUES (?1,?2)", d.eventExceptions,
                         [](const dv::EventException& r) { return std::vector<Cell>{cell(r.eventId), cell(r.date)}; }));
  tables.push_back(table("INSERT INTO day_override VALUES (?1,?2,?3,?4,?5,?6)", d.overrides, [](const dv::DayOverride& r) {
    return std::vector<Cell>{cell(r.id), cell(r.date), cell(r.shiftId), cell(r.personId), cell(r.kind), cell(r.note)};
  }));
  // The settings rows are eleven made-up pairs, key0 to key10, each with the value "value"; they
  // are not taken from the dataset.
  Table settings{"INSERT INTO settings (key, value) VALUES (?1,?2)", {}};
  for (int i = 0; i < 11; ++i) settings.rows.push_back({cell("key" + std::to_string(i)), cell(std::string("value"))});
  tables.push_back(std::move(settings));
  return tables;
}

// The deletes and inserts share one deferred transaction with foreign keys off, so rows can go in
// any table order and everything is committed at once. Foreign keys are switched back on only
// after COMMIT.
void write_plain_rows(sqlite3* db, const std::vector<Table>& tables) {
  check(dv::exec(db, "PRAGMA foreign_keys=OFF; BEGIN DEFERRED;"
                     "DELETE FROM event_exception; DELETE FROM event; DELETE FROM day_override; DELETE FROM time_off;"
                     "DELETE FROM weekday_rule; DELETE FROM assignment; DELETE FROM person; DELETE FROM shift;"
                     "DELETE FROM rotation; DELETE FROM time_off_type; DELETE FROM settings;"),
        "baseline begin");
  for (const Table& t : tables) {
    sqlite3_stmt* s = nullptr;
    // One statement is prepared per table and reused for every row of that table. SQLITE_STATIC is
    // enough here because the bound strings belong to `tables`, which outlives each step.
    sqlite3_prepare_v2(db, t.insert.c_str(), -1, &s, nullptr);
    for (const auto& row : t.rows) {
      int i = 0;
      for (const Cell& c : row) {
        ++i;
        if (const auto* n = std::get_if<std::int64_t>(&c)) sqlite3_bind_int64(s, i, *n);
        else if (const auto* text = std::get_if<std::string>(&c))
          sqlite3_bind_text(s, i, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        else sqlite3_bind_null(s, i);
      }
      // Any result other than SQLITE_DONE stops the process with SQLite's last error message.
      if (sqlite3_step(s) != SQLITE_DONE) check(dv::fail(dv::last_error(db)), "baseline insert");
      // Reset lets the same statement run again. The old bindings stay in place, but each row
      // rebinds every placeholder, so nothing from the previous row carries over.
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  }
  check(dv::exec(db, "COMMIT; PRAGMA foreign_keys=ON;"), "baseline commit");
}

// ---------------------------------------------------------------- benchmarks

void save_from_text(benchmark::State& state, const std::string& name) {
  // Every iteration times the whole path, from text to parse to records to committed save. It
  // writes into the same database each time, so from the second iteration on, each save replaces
  // the rows of the one before.
  const std::string text = fixture_text(name);
  BenchDatabase bench;
  for (auto _ : state) {
    auto doc = dv::JsonDocument::parse(text);
    auto dataset = dv::read_dataset(doc->root());
    // A failed read is turned into a failed status, so check stops the run with the read's own
    // message.
    check(dataset ? dv::save_dataset(bench.db.get(), *dataset, false) : dv::fail(dataset.error()), "save");
  }
  // This reports the number of iterations times the text size; for example, 300 iterations of a
  // 2,000,000-byte text are reported as 600,000,000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void baseline_parse_and_insert(benchmark::State& state, const std::string& name) {
  const std::string text = fixture_text(name);
  // The rows are built once, outside the timing, from the same fixture text, so the loop times
  // only simdjson's parse and the bare inserts of the same rows.
  const std::vector<Table> rows = plain_rows(*dv::read_dataset_text(text));
  BenchDatabase bench;
  // The parser is created once and reused, so its buffers are kept from one iteration to the next,
  // as a long-lived parser's would be.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS) std::exit(1);
    benchmark::DoNotOptimize(root);
    write_plain_rows(bench.db.get(), rows);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void load_to_text(benchmark::State& state, const std::string& name) {
  BenchDatabase bench;
  // The database is filled once before the loop, so the loop times only the load and the writing
  // of the text.
  check(dv::save_dataset(bench.db.get(), *dv::read_dataset_text(fixture_text(name)), false), "prepare");
  for (auto _ : state) {
    auto dataset = dv::load_dataset(bench.db.get());
    std::string text = dv::write_dataset(*dataset);
    benchmark::DoNotOptimize(text);
  }
}

// The two parsers alone on the same text: what the reading path was chosen by.
void parse_simdjson(benchmark::State& state, const std::string& name) {
  const std::string text = fixture_text(name);
  for (auto _ : state) {
    auto doc = dv::JsonDocument::parse(text);
    benchmark::DoNotOptimize(doc);
  }
}
void parse_nlohmann(benchmark::State& state, const std::string& name) {
  const std::string text = fixture_text(name);
  for (auto _ : state) {
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
}
void read_records(benchmark::State& state, const std::string& name) {
  const std::string text = fixture_text(name);
  // The text is parsed once before the loop, so only the reading of records from the parsed
  // document is timed.
  auto doc = dv::JsonDocument::parse(text);
  for (auto _ : state) {
    auto dataset = dv::read_dataset(doc->root());
    benchmark::DoNotOptimize(dataset);
  }
}

// Keeps each run's mean wall time per iteration for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The console output is left as it is; each iteration run is then stored as its mean per
  // iteration. For example, 2.0 s of real time over 400 iterations is stored as 0.005 s. Aggregate
  // rows such as means and medians are skipped because their run_type is not RT_Iteration.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const double n = static_cast<double>(run.iterations);
        seconds[run.run_name.function_name] = {run.real_accumulated_time / n, run.cpu_accumulated_time / n};
      }
    }
  }
  struct Times {
    double wall;
    double cpu;
  };
  // The key is the name given at registration, for example "save_dataset_from_text/large", which
  // main then looks up to form the ratios.
  std::map<std::string, Times> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : kFixtures) {
    const std::string n = name;
    // at least a second each: a save's cost is mostly the commit's file syncs, which vary
    benchmark::RegisterBenchmark(("save_dataset_from_text/" + n).c_str(), save_from_text, n)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    // The baseline has the same minimum time as the save, so both sides average over runs of a
    // similar length.
    benchmark::RegisterBenchmark(("baseline_simdjson_parse_and_insert/" + n).c_str(), baseline_parse_and_insert, n)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(("load_dataset_to_text/" + n).c_str(), load_to_text, n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("parse_simdjson/" + n).c_str(), parse_simdjson, n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("parse_nlohmann/" + n).c_str(), parse_nlohmann, n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("read_records/" + n).c_str(), read_records, n)->Unit(benchmark::kMillisecond);
  }
  // Initialize comes after registration so that command-line flags, such as a benchmark filter,
  // apply to the benchmarks registered above.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : kFixtures) {
    const std::string n = name;
    const auto save = reporter.seconds.find("save_dataset_from_text/" + n);
    const auto base = reporter.seconds.find("baseline_simdjson_parse_and_insert/" + n);
    // If a filter left out the save or its baseline for this fixture, no ratio line is printed for
    // it.
    if (save == reporter.seconds.end() || base == reporter.seconds.end()) continue;
    // The ratio divides the save's mean by the baseline's mean; for example, 12 ms against 10 ms
    // prints 1.200, which is within the 1.3 goal shown on the large fixture's line.
    std::printf("save/baseline %-6s wall %.3f (save %.3f ms, baseline %.3f ms), cpu %.3f%s\n", name,
                save->second.wall / base->second.wall, save->second.wall * 1e3, base->second.wall * 1e3,
                save->second.cpu / base->second.cpu, n == "large" ? "  goal <= 1.3" : "");
  }
  benchmark::Shutdown();
  return 0;
}
