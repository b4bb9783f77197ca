// In the page's world: defines window.__DOVANTA_IPC__ = {invoke(command, args) -> Promise,
// invokeJson(command, argsJson) -> Promise}; invokeJson takes arguments the page has already
// written as JSON text (the host reads and checks that text as it reads any call's).
//
// A call crosses to the bridge world as the detail text of a "dovanta-bridge-call" event on the
// document: "<id>:<name length>:<name><arguments JSON>"; the answer comes back as a
// "dovanta-bridge-reply" event: "<id>:<payload>", where the payload is "1" + JSON text or
// "0" + the rejection text. JSON.parse is not eval, so the page's policy (no eval) holds for the
// bridge too. The built-ins are taken before the page's own scripts run, so a page that replaces
// them later cannot see or change the calls.
() => {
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
  function send(command, json, resolve, reject) {
    if (typeof json !== "string") {
      reject("The arguments cannot be sent as JSON.");
      return;
    }
    const name = String(command);
    const id = ++last;
    pending.set(id, { resolve, reject });
    dispatch.call(doc, new Custom("dovanta-bridge-call", { detail: id + ":" + name.length + ":" + name + json }));
  }
  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      let json;
      try {
        json = args === undefined || args === null ? "{}" : stringify(args);
      } catch (error) {
        reject(text(error));
        return;
      }
      send(command, json, resolve, reject);
    });
  }
  function invokeJson(command, argsJson) {
    return new Promise((resolve, reject) => send(command, argsJson, resolve, reject));
  }
  Object.defineProperty(window, "__DOVANTA_IPC__", {
    value: Object.freeze({ invoke, invokeJson }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
}
