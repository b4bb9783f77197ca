// The page bridge: the shell's script in the bridge's own world posts {cmd, args} to a
// reply-capable script message handler of that world; the host routes the call (plugin calls
// through the permission check) and settles the page's promise through the message's own reply
// object, so no script is evaluated in the page.
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "shell/policy/bridge_protocol.hpp"
#include "shell/main_thread.hpp"
#include "shell/main_window.hpp"
#include "shell/page_scripts.hpp"
#include "shell/print_setup.hpp"
#include "shell/shell_impl.hpp"

namespace dv::shell {

namespace {

// One outstanding call. Settled exactly once; when the last responder goes away without a
// reply, the page still gets a rejection. The WebKit objects are only touched on the main thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

  ~PendingReply() {
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* context = context_;
    const bool answered = settled_.load();
    run_on_main([reply, context, answered] {
      if (!answered) send(reply, context, {false, "The command ended without a reply."});
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  // True for the first caller only.
  bool claim() { return !settled_.exchange(true); }

  void settle(const Reply& reply) { send(reply_, context_, reply); }

 private:
  static void send(WebKitScriptMessageReply* reply, JSCContext* context, const Reply& answer) {
    // The bytes hand the payload itself to WebKit rather than a copy of it: a large reply is
    // copied enough times on its way to the page.
    auto* payload = new std::string(encode_reply_payload(answer));
    GBytes* bytes = g_bytes_new_with_free_func(payload->data(), payload->size(), &delete_payload, payload);
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    g_bytes_unref(bytes);
  }

  static void delete_payload(gpointer payload) { delete static_cast<std::string*>(payload); }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::atomic<bool> settled_{false};
};

Responder make_responder(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto pending = std::make_shared<PendingReply>(reply, context);
  return [pending](Reply answer) {
    if (!pending->claim()) return;
    run_on_main([pending, answer = std::move(answer)] { pending->settle(answer); });
  };
}

std::string string_of(JSCValue* value) {
  std::string text;
  if (value != nullptr && jsc_value_is_string(value)) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    text.assign(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
  }
  return text;
}

// The object's property; null when the message is no object or has no such property.
JSCValue* property_of(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object)) return nullptr;
  JSCValue* property = jsc_value_object_get_property(object, name);
  if (property != nullptr && jsc_value_is_undefined(property)) {
    g_object_unref(property);
    return nullptr;
  }
  return property;
}

std::string string_property(JSCValue* object, const char* name) {
  JSCValue* property = property_of(object, name);
  std::string text = string_of(property);
  if (property != nullptr) g_object_unref(property);
  return text;
}

// The texts of a list of strings (anything else in it counts as an empty text).
std::vector<std::string> strings_property(JSCValue* object, const char* name) {
  std::vector<std::string> texts;
  JSCValue* list = property_of(object, name);
  if (list != nullptr && jsc_value_is_array(list)) {
    JSCValue* length = jsc_value_object_get_property(list, "length");
    const int count = jsc_value_to_int32(length);
    g_object_unref(length);
    texts.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      JSCValue* item = jsc_value_object_get_property_at_index(list, static_cast<guint>(i));
      texts.push_back(string_of(item));
      if (item != nullptr) g_object_unref(item);
    }
  }
  if (list != nullptr) g_object_unref(list);
  return texts;
}

// The call's arguments as JSON text: `args`, or its parts joined with the pieces held before.
Result<std::string> arguments_of(Shell::Impl& shell, JSCValue* message) {
  JSCValue* plan = property_of(message, "plan");
  if (plan == nullptr) return string_property(message, "args");
  const std::string plan_text = string_of(plan);
  g_object_unref(plan);
  return join_parts(plan_text, strings_property(message, "texts"), shell.held_pieces);
}

// The page's dialog calls are counted until their answer has gone to the page (the last copy of
// the responder goes after the answer): a close asked for while a dialog was open waits for it.
class DialogCall {
 public:
  explicit DialogCall(Shell::Impl& shell) : shell_(shell) { ++shell_.dialog_calls; }
  ~DialogCall() {
    Shell::Impl* shell = &shell_;
    run_on_main([shell] {
      --shell->dialog_calls;
      resume_close_after_dialog(*shell);
    });
  }
  DialogCall(const DialogCall&) = delete;
  DialogCall& operator=(const DialogCall&) = delete;

 private:
  Shell::Impl& shell_;
};

Responder counted_dialog_call(Shell::Impl& shell, const Responder& respond) {
  auto call = std::make_shared<DialogCall>(shell);
  return [respond, call](Reply answer) { respond(std::move(answer)); };
}

void route(Shell::Impl& shell, const std::string& page_uri, JSCValue* message, const Responder& respond) {
  if (!is_own_page(page_uri)) {
    respond({false, "This page may not call the host."});
    return;
  }
  auto args = arguments_of(shell, message);
  if (!args) {
    respond({false, args.error()});
    return;
  }
  auto request = parse_bridge_request(string_property(message, "cmd"), *args);
  if (!request) {
    respond({false, request.error()});
    return;
  }
  if (const auto plugin = split_plugin_command(request->command)) {
    const Responder reply = plugin->plugin == "dialog" ? counted_dialog_call(shell, respond) : respond;
    shell.router->dispatch(request->command, origin_of(page_uri), request->args_json, reply);
    return;
  }
  if (shell.app == nullptr || !shell.app->invoke(request->command, request->args_json, respond)) {
    respond({false, unknown_command_text(request->command)});
  }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& shell = *static_cast<Shell::Impl*>(data);
  const Responder respond = make_responder(reply, jsc_value_get_context(message));
  try {
    WebKitWebView* view = shell.main_window.web_view();
    const char* uri = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
    route(shell, uri != nullptr ? uri : "", message, respond);
  } catch (const std::exception& e) {
    respond({false, e.what()});
  } catch (...) {
    respond({false, "The command failed."});
  }
  return TRUE;
}

// A script for our page's top frame only, in the page's world (`world` null) or in a world of its own.
void add_script(WebKitUserContentManager* manager, std::string_view source, const char* const* allow_list,
                const char* world = nullptr) {
  const std::string text(source);
  WebKitUserScript* script =
      world == nullptr ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr)
                       : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                          allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

void install_bridge(Shell::Impl& shell) {
  WebKitUserContentManager* manager = shell.content_manager;
  const std::string name(kBridgeHandlerName);
  const std::string world(kBridgeWorldName);
  // The handler lives in the bridge's world only: frames inside the page cannot post to it.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(), world.c_str());
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), &shell);

  const std::string pattern = std::string(config::kAssetScheme) + "://" + std::string(config::kAssetHost) + "/*";
  const char* allow_list[] = {pattern.c_str(), nullptr};
  add_script(manager, bridge_world_script(), allow_list, world.c_str());
  add_script(manager, bridge_script(), allow_list);
  install_print_scale_style(manager, allow_list);
  for (const auto& plugin : shell.plugins) {
    if (!plugin.page_script.empty()) add_script(manager, plugin.page_script, allow_list);
  }
}

}  // namespace dv::shell
