// What the command benchmarks share: a stop with a message, the save call's JSON text of a
// shared fixture, and a call through the real dispatcher.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/app_store.hpp"
#include "app/command_bridge.hpp"

namespace dv::bench {

[[noreturn]] inline void stop(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(1);
}

// The arguments of `save_dataset_cmd` with the fixture testdata/<fixture>.json as the dataset.
inline std::string save_call_text(const std::string& fixture) {
  std::ifstream in(std::filesystem::path(DOVANTA_SOURCE_DIR) / "testdata" / (fixture + ".json"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string data = text.str();
  while (!data.empty() && (data.back() == '\n' || data.back() == '\r')) data.pop_back();
  return "{\"data\":" + data + ",\"clearMonths\":false,\"skipBackup\":false}";
}

// A command through the dispatcher, run on the calling thread as the data-file commands are.
inline Reply call(const std::shared_ptr<AppStore>& store, std::string_view command, std::string_view args) {
  static WorkerPool worker_pool(1);
  static CommandDispatcher commands(worker_pool);
  Reply reply{false, "not handled"};
  commands.invoke(store, command, args, [&reply](Reply r) { reply = std::move(r); });
  return reply;
}

}  // namespace dv::bench
