// In the page's world: defines window.__DOVANTA_IPC__ = {invoke(command, args) -> Promise,
// invokeParts(command, parts) -> Promise}; invokeParts takes arguments the page has already
// written as JSON text, in parts whose concatenation is that text (the host reads and checks the
// joined text as it reads any call's).
//
// A call crosses to the bridge world as the detail text of a "dovanta-bridge-call" event on the
// document: "<id>:<name length>:<name><arguments JSON>"; the answer comes back as a
// "dovanta-bridge-reply" event: "<id>:<payload>", where the payload is "1" + JSON text or
// "0" + the rejection text.
//
// A call in parts is a "dovanta-bridge-parts-call" event: "<id>:<name length>:<name>" followed
// by "<length>:<text>" for its plan and then for each of its texts. A long part is a piece the
// host keeps: the plan defines it once ("d<piece>=<text index>") and later calls name it again
// ("r<piece>") while it stays the same; any other part goes as it is ("t<text index>"); the plan's
// steps are separated by commas. After each call the host keeps the pieces that call used and no
// others, and so does this side's list of them; a refused call empties that list, so the next
// call defines every piece again. Lengths count UTF-16 units, as both scripts do.
//
// JSON.parse is not eval, so the page's policy (no eval) holds for the bridge too. The built-ins
// are taken before the page's own scripts run, so replacing them later does not change how this
// script sends and settles its calls. The calls themselves travel as events on the page's
// document: any script of the page, and any frame of the page's own origin (which is the page
// itself), can see them and send its own; a script of another origin cannot reach the document.
() => {
  "use strict";
  if (window.top !== window || window.__DOVANTA_IPC__) return;
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const Custom = CustomEvent;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isArray = Array.isArray;
  const every = Array.prototype.every;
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
  // Sends one call to the bridge world as `event`: the id and the counted name, then `rest`.
  function post(event, command, rest, resolve, reject) {
    const name = String(command);
    const id = ++last;
    pending.set(id, { resolve, reject });
    dispatch.call(doc, new Custom(event, { detail: id + ":" + name.length + ":" + name + rest }));
  }
  // Parts at least this long are pieces the host keeps.
  const PIECE_MIN = 256;
  // The pieces the host keeps, by text: {ref: the plan's step that names it, call: the last call that
  // used it}. One map serves every call, so that a call makes no map and no step text of its own for
  // the pieces it names again: a save of a large schedule names some hundred of them.
  const held = new Map();
  let lastPiece = 0;
  let calls = 0;
  function sendParts(command, parts, resolve, reject) {
    if (!isArray(parts) || !every.call(parts, (part) => typeof part === "string")) {
      reject("The arguments cannot be sent as JSON.");
      return;
    }
    const call = ++calls;
    const texts = [];
    const plan = new Array(parts.length);
    // The step of each short part, sent once per call however often it comes (a comma between runs).
    const literal = new Map();
    const textIndex = (text) => {
      texts.push(text);
      return texts.length - 1;
    };
    for (let i = 0; i < parts.length; i++) {
      const part = parts[i];
      if (part.length < PIECE_MIN) {
        let step = literal.get(part);
        if (step === undefined) literal.set(part, (step = "t" + textIndex(part)));
        plan[i] = step;
        continue;
      }
      const piece = held.get(part);
      if (piece === undefined) {
        held.set(part, { ref: "r" + ++lastPiece, call });
        plan[i] = "d" + lastPiece + "=" + textIndex(part);
      } else {
        // Kept from the call before, or defined earlier in this one.
        piece.call = call;
        plan[i] = piece.ref;
      }
    }
    // The host keeps the pieces of this call and no others.
    held.forEach((piece, text) => {
      if (piece.call !== call) held.delete(text);
    });
    const forget = (error) => {
      held.clear();
      reject(error);
    };
    const planText = plan.join(",");
    let rest = planText.length + ":" + planText;
    for (const text of texts) rest += text.length + ":" + text;
    post("dovanta-bridge-parts-call", command, rest, resolve, forget);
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
      if (typeof json !== "string") {
        reject("The arguments cannot be sent as JSON.");
        return;
      }
      post("dovanta-bridge-call", command, json, resolve, reject);
    });
  }
  function invokeParts(command, parts) {
    return new Promise((resolve, reject) => sendParts(command, parts, resolve, reject));
  }
  Object.defineProperty(window, "__DOVANTA_IPC__", {
    value: Object.freeze({ invoke, invokeParts }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
}
