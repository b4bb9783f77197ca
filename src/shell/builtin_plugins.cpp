/*
 * Builds the HTTP and opener plugins; each command runs on the worker pool and turns its command
 * function's result into a reply through to_reply.
 */
#include "shell/builtin_plugins.hpp"

#include "shell/http_plugin.hpp"
#include "shell/page_scripts.hpp"

namespace dv::shell {

namespace {

// A failed result becomes a rejected reply carrying its error text.
Reply to_reply(const Result<std::string>& result) {
  return result ? Reply{true, *result} : Reply{false, result.error()};
}

}  // namespace

Plugin http_plugin(const LoopbackTestScope* test_scope) {
  Plugin plugin{"http", "", {}};
  plugin.commands.push_back({"fetch", RunsOn::WorkerPool, [test_scope](const std::string& args, const Responder& respond) {
                               respond(to_reply(http_fetch_command(args, test_scope)));
                             }});
  return plugin;
}

Plugin opener_plugin(const PathScope& scope) {
  Plugin plugin{"opener", std::string(opener_page_script()), {}};
  for (const std::string_view command : {"open_url", "open_path", "reveal_item_in_dir"}) {
    // `scope` is captured by reference while `command` views a string literal, so only `scope`
    // depends on the caller keeping it alive.
    plugin.commands.push_back({command, RunsOn::WorkerPool, [command, &scope](const std::string& args, const Responder& respond) {
                                 respond(to_reply(opener_command(command, args, scope)));
                               }});
  }
  return plugin;
}

}  // namespace dv::shell
