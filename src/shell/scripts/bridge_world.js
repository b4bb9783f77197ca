// In the bridge's own script world: posts each call event of the top document to the message
// handler named `handlerName`, which exists in this world alone, and answers with a reply event
// (see bridge.js).
(handlerName) => {
  "use strict";
  if (window.top !== window) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[handlerName];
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
}
