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
  // "<length>:<text>" at `at` of `detail`: [text, where the next one starts], or null.
  const counted = (detail, at) => {
    const colon = detail.indexOf(":", at);
    if (colon <= at) return null;
    const length = Number(detail.slice(at, colon));
    if (!Number.isSafeInteger(length) || length < 0 || colon + 1 + length > detail.length) return null;
    return [detail.slice(colon + 1, colon + 1 + length), colon + 1 + length];
  };
  // "<id>:" and the counted command name: [id, name, where the rest starts], or null.
  const head = (detail) => {
    if (typeof detail !== "string") return null;
    const first = detail.indexOf(":");
    if (first <= 0) return null;
    const name = counted(detail, first + 1);
    return name && [detail.slice(0, first), name[0], name[1]];
  };
  const post = (id, message) =>
    handler.postMessage(message).then(
      (payload) => answer(id, typeof payload === "string" ? payload : ""),
      (error) => answer(id, "0" + String(error && error.message !== undefined ? error.message : error)));
  document.addEventListener("dovanta-bridge-call", (event) => {
    const call = head(event.detail);
    if (!call) return;
    const [id, cmd, rest] = call;
    post(id, { cmd, args: event.detail.slice(rest) });
  });
  document.addEventListener("dovanta-bridge-parts-call", (event) => {
    const call = head(event.detail);
    if (!call) return;
    const [id, cmd, rest] = call;
    const detail = event.detail;
    const plan = counted(detail, rest);
    if (!plan) return;
    const texts = [];
    for (let at = plan[1]; at < detail.length; ) {
      const text = counted(detail, at);
      if (!text) return;
      texts.push(text[0]);
      at = text[1];
    }
    post(id, { cmd, plan: plan[0], texts });
  });
}
