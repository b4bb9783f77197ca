#include "shell/page_scripts.hpp"

#include <string>

#include "config/app_config.hpp"

namespace dv::shell {

std::string_view bridge_script() {
  // The reply is one string: "1" + JSON text, or "0" + the rejection text. JSON.parse is not
  // eval, so the page's policy (no eval) holds for the bridge too.
  return R"JS((() => {
  "use strict";
  if (window.top !== window || window.__DOVANTA_IPC__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.dovanta_ipc;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const text = (error) => String(error && error.message !== undefined ? error.message : error);
  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      let json;
      try {
        json = args === undefined || args === null ? "{}" : stringify(args);
      } catch (error) {
        reject(text(error));
        return;
      }
      if (typeof json !== "string") {
        reject("The arguments cannot be sent as JSON.");
        return;
      }
      post({ cmd: String(command), args: json }).then((payload) => {
        if (typeof payload !== "string" || payload.length === 0) {
          reject("The host sent no reply.");
        } else if (payload[0] === "1") {
          let value;
          try {
            value = parse(payload.slice(1));
          } catch (error) {
            reject(text(error));
            return;
          }
          resolve(value);
        } else {
          reject(payload.slice(1));
        }
      }, (error) => reject(text(error)));
    });
  }
  Object.defineProperty(window, "__DOVANTA_IPC__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();)JS";
}

std::string_view dialog_page_script() {
  return R"JS((() => {
  "use strict";
  const ipc = window.__DOVANTA_IPC__;
  if (window.top !== window || !ipc) return;
  const text = (message) => (message === undefined ? "" : String(message));
  window.alert = function alert(message) {
    ipc.invoke("plugin:dialog|message", { message: text(message) }).catch(() => {});
  };
  window.confirm = function confirm(message) {
    return ipc
      .invoke("plugin:dialog|message", { message: text(message), buttons: "OkCancel" })
      .then((answer) => answer === "Ok", () => false);
  };
})();)JS";
}

std::string_view opener_page_script() {
  static const std::string script = [] {
    std::string protocols;
    for (std::string_view scheme : config::kOpenableSchemes) {
      protocols += (protocols.empty() ? "\"" : ", \"") + std::string(scheme) + ":\"";
    }
    return R"JS((() => {
  "use strict";
  const ipc = window.__DOVANTA_IPC__;
  if (window.top !== window || !ipc) return;
  const external = [)JS" + protocols + R"JS(];
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((target) => target && target.nodeName === "A");
    if (!anchor || !anchor.href) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!external.includes(url.protocol)) return;
    event.preventDefault();
    ipc.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });
})();)JS";
  }();
  return script;
}

}  // namespace dv::shell
