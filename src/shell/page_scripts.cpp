#include "shell/page_scripts.hpp"

#include <string>

#include "config/app_config.hpp"

namespace dv::shell {

// A call crosses from the page's world to the bridge world as the detail text of a
// "dovanta-bridge-call" event: "<id>:<name length>:<name><arguments JSON>"; the answer comes
// back as a "dovanta-bridge-reply" event: "<id>:<payload>". Texts cross worlds unchanged.
std::string_view bridge_script() {
  // The payload is one string: "1" + JSON text, or "0" + the rejection text. JSON.parse is not
  // eval, so the page's policy (no eval) holds for the bridge too.
  return R"JS((() => {
  "use strict";
  if (window.top !== window || window.__DOVANTA_IPC__) return;
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const Custom = CustomEvent;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const pending = new Map();
  let last = 0;
  const text = (error) => String(error && error.message !== undefined ? error.message : error);
  listen.call(doc, "dovanta-bridge-reply", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const colon = detail.indexOf(":");
    const id = Number(detail.slice(0, colon));
    const call = pending.get(id);
    if (colon < 0 || !call) return;
    pending.delete(id);
    const payload = detail.slice(colon + 1);
    if (payload.length === 0) {
      call.reject("The host sent no reply.");
    } else if (payload[0] === "1") {
      let value;
      try {
        value = parse(payload.slice(1));
      } catch (error) {
        call.reject(text(error));
        return;
      }
      call.resolve(value);
    } else {
      call.reject(payload.slice(1));
    }
  });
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
      const name = String(command);
      const id = ++last;
      pending.set(id, { resolve, reject });
      dispatch.call(doc, new Custom("dovanta-bridge-call", { detail: id + ":" + name.length + ":" + name + json }));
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

std::string_view bridge_world_script() {
  return R"JS((() => {
  "use strict";
  if (window.top !== window) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.dovanta_ipc;
  if (!handler) return;
  const answer = (id, payload) =>
    document.dispatchEvent(new CustomEvent("dovanta-bridge-reply", { detail: id + ":" + payload }));
  document.addEventListener("dovanta-bridge-call", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const first = detail.indexOf(":");
    const second = detail.indexOf(":", first + 1);
    if (first <= 0 || second < 0) return;
    const id = detail.slice(0, first);
    const length = Number(detail.slice(first + 1, second));
    if (!Number.isSafeInteger(length) || length < 0) return;
    const cmd = detail.slice(second + 1, second + 1 + length);
    const args = detail.slice(second + 1 + length);
    handler.postMessage({ cmd, args }).then(
      (payload) => answer(id, typeof payload === "string" ? payload : ""),
      (error) => answer(id, "0" + String(error && error.message !== undefined ? error.message : error)));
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
