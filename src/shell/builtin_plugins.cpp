#include "shell/builtin_plugins.hpp"

#include "base/worker_pool.hpp"
#include "shell/http_plugin.hpp"
#include "shell/page_scripts.hpp"

namespace dv::shell {

namespace {

Reply to_reply(const Result<std::string>& result) {
  return result ? Reply{true, *result} : Reply{false, result.error()};
}

}  // namespace

Plugin http_plugin(WorkerPool& pool, const LoopbackTestScope* test_scope) {
  Plugin plugin{"http", "", {}};
  plugin.commands.emplace_back("fetch", [&pool, test_scope](const std::string& args, const Responder& respond) {
    pool.post([args, respond, test_scope] { respond(to_reply(http_fetch_command(args, test_scope))); });
  });
  return plugin;
}

Plugin opener_plugin(WorkerPool& pool, const PathScope& scope) {
  Plugin plugin{"opener", std::string(opener_page_script()), {}};
  for (const char* command : {"open_url", "open_path", "reveal_item_in_dir"}) {
    plugin.commands.emplace_back(command, [command, &pool, &scope](const std::string& args, const Responder& respond) {
      pool.post([command, args, respond, &scope] { respond(to_reply(opener_command(command, args, scope))); });
    });
  }
  return plugin;
}

}  // namespace dv::shell
