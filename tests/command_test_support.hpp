// Helpers of the command tests: calls through the real dispatcher, fixture texts, and plain
// looks into SQLite files and folders.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_store.hpp"
#include "app/command_bridge.hpp"
#include "backup/copies.hpp"
#include "store/db.hpp"

namespace dv::test {

// The dispatcher the tests share, with a worker pool of its own as the program has.
inline CommandDispatcher& commands() {
  static WorkerPool pool(4);
  static CommandDispatcher dispatcher(pool);
  return dispatcher;
}

// A call through the real dispatcher, waited for; a call no command answers gives nothing.
inline std::optional<Reply> invoke(const std::shared_ptr<AppStore>& store, std::string_view command,
                                   std::string_view args = "{}") {
  auto promise = std::make_shared<std::promise<Reply>>();
  std::future<Reply> reply = promise->get_future();
  if (!commands().invoke(store, command, args, [promise](Reply r) { promise->set_value(std::move(r)); })) {
    return std::nullopt;
  }
  return reply.get();
}

// The reply text of a call that must be handled and must succeed (ok) or fail (not ok).
inline std::string expect_reply(bool ok, const std::shared_ptr<AppStore>& store, std::string_view command,
                                std::string_view args) {
  const std::optional<Reply> reply = invoke(store, command, args);
  if (!reply) {
    ADD_FAILURE() << command << " was not handled";
    return {};
  }
  EXPECT_EQ(reply->ok, ok) << command << ": " << reply->text;
  return reply->text;
}

// The value's JSON text of a call that must succeed.
inline std::string ok_value(const std::shared_ptr<AppStore>& store, std::string_view command,
                            std::string_view args = "{}") {
  return expect_reply(true, store, command, args);
}

// The rejection text of a call that must fail.
inline std::string rejection(const std::shared_ptr<AppStore>& store, std::string_view command,
                             std::string_view args = "{}") {
  return expect_reply(false, store, command, args);
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A shared fixture's JSON text, without the file's closing line break.
inline std::string fixture(const char* name) {
  std::string text = read_file(std::filesystem::path(DOVANTA_SOURCE_DIR) / "testdata" / name);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

inline std::string save_args(std::string_view data, bool clear_months = false) {
  return "{\"data\":" + std::string(data) + ",\"clearMonths\":" + (clear_months ? "true" : "false") +
         ",\"skipBackup\":false}";
}

// The names in a folder, sorted; empty when it does not exist.
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.insert(entry.path().filename());
  return names;
}

// Runs SQL on a connection and gives every row, columns joined by "|", rows by "\n".
inline std::string query(sqlite3* db, const std::string& sql) {
  Result<Statement> statement = Statement::prepare(db, sql);
  if (!statement) {
    ADD_FAILURE() << sql << ": " << statement.error();
    return {};
  }
  std::string out;
  while (statement->step() == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(statement->get()); ++i) {
      if (i > 0) out += '|';
      out += statement->is_null(i) ? "NULL" : statement->column_text(i);
    }
    out += '\n';
  }
  return out;
}

inline Connection open_file(const std::filesystem::path& path) {
  Result<Connection> db = open_connection(path.string(), kReadWriteFlags);
  if (!db) ADD_FAILURE() << path << ": " << db.error();
  return db ? std::move(*db) : Connection();
}

inline std::string query_file(const std::filesystem::path& path, const std::string& sql) {
  Connection db = open_file(path);
  return db ? query(db.get(), sql) : std::string();
}

inline void exec_on(sqlite3* db, const char* sql) {
  const Status done = exec(db, sql);
  ASSERT_TRUE(done.ok()) << sql << ": " << done.error();
}

// Every row of every table of the main database, in a fixed order: equal dumps mean equal content.
inline std::string dump_database(sqlite3* db) {
  std::string out;
  for (const std::string& line : [&] {
         std::vector<std::string> tables;
         std::istringstream names(query(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
         for (std::string name; std::getline(names, name);) tables.push_back(name);
         return tables;
       }()) {
    out += "## " + line + "\n" + query(db, "SELECT * FROM main.\"" + line + "\" ORDER BY 1");
  }
  return out;
}

inline std::string dump_store(AppStore& store) {
  auto db = store.db.lock();
  return dump_database(db->get());
}

// A database file with the full schema and the given dataset saved in it, made by a start on a
// Documents folder of its own beside `file` and a copy of that database into `file`.
inline std::filesystem::path make_database_file(const std::filesystem::path& file, std::string_view dataset_json) {
  const std::shared_ptr<AppStore> store = setup_hook(file.parent_path() / (file.filename().string() + ".documents"));
  ok_value(store, "save_dataset_cmd", save_args(dataset_json));
  auto db = store->db.lock();
  const Status copied = vacuum_into(db->get(), file);
  EXPECT_TRUE(copied.ok()) << copied.error();
  return file;
}

// The dataset as a load gives it back after a save (lists in load order): a save into a fresh
// start of its own beside `scratch`, then its "data".
inline std::string loaded_form(const std::filesystem::path& scratch, std::string_view dataset_json) {
  const std::shared_ptr<AppStore> store = setup_hook(scratch);
  ok_value(store, "save_dataset_cmd", save_args(dataset_json));
  const std::string state = ok_value(store, "load_state");
  const std::size_t months = state.rfind(",\"months\":");
  return state.substr(8, months - 8);  // between {"data": and ,"months":
}

}  // namespace dv::test
