// Test driver, never installed: runs the real start-up hook on a Documents folder, passes each
// stdin line {"cmd": name, "args": {...}} to the real command dispatcher, prints one JSON line
// per call ({"ok":true,"value":...} or {"ok":false,"error":"..."}) and, at the end of the input,
// runs the real exit path (the close backup).
#include <cstdio>
#include <cstring>
#include <future>
#include <iostream>
#include <string>

#include "app/command_bridge.hpp"
#include "repo/json_value.hpp"
#include "repo/record_json.hpp"

namespace {

std::string reply_line(const dv::Reply& reply) {
  std::string out;
  if (reply.ok) {
    out = "{\"ok\":true,\"value\":" + reply.text + "}";
  } else {
    out = "{\"ok\":false,\"error\":";
    dv::append_json_text(out, reply.text);
    out += '}';
  }
  return out;
}

dv::Reply call(dv::CommandDispatcher& commands, const std::shared_ptr<dv::AppStore>& store, const std::string& line) {
  dv::Result<dv::JsonDocument> input = dv::JsonDocument::parse(line);
  if (!input) return {false, "bad input line: " + input.error()};
  const std::optional<dv::JsonValue> cmd = dv::find_member(input->root(), "cmd");
  std::string name;
  if (!cmd || !cmd->is_string()) return {false, "bad input line: no \"cmd\" text"};
  name = std::string(cmd->get_string().value_unsafe());
  std::string args = "{}";
  if (const std::optional<dv::JsonValue> given = dv::find_member(input->root(), "args")) {
    args.clear();
    dv::append_compact_json(args, *given);
  }
  std::promise<dv::Reply> promise;
  std::future<dv::Reply> reply = promise.get_future();
  const dv::Responder respond = [&promise](dv::Reply r) { promise.set_value(std::move(r)); };
  if (!commands.invoke(store, name, args, respond)) return {false, "Command " + name + " not found"};
  return reply.get();  // asynchronous replies are awaited before the next line
}

}  // namespace

int main(int argc, char** argv) {
  std::string documents;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--documents") == 0) documents = argv[i + 1];
  }
  if (documents.empty()) {
    std::fputs("usage: dovanta-invoke --documents DIR < calls.jsonl\n", stderr);
    return 2;
  }
  const std::shared_ptr<dv::AppStore> store = dv::setup_hook(documents);
  dv::WorkerPool worker_pool(1);
  dv::CommandDispatcher commands(worker_pool);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::cout << reply_line(call(commands, store, line)) << '\n' << std::flush;
  }
  commands.on_run_event(store, dv::RunEvent::Exit);
  return 0;
}
