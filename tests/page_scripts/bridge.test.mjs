// The page bridge's two scripts on one shared document: the page's world (bridge.js) and the
// bridge's own world (bridge_world.js), which alone sees the host's reply-capable message handler.
// The shell names the handler "dovanta_ipc".
import { test } from "node:test";
import assert from "node:assert/strict";
import { runScript, topWindow, frameWindow } from "./run_script.mjs";

// The page with both scripts installed; `host` answers each posted {cmd, args} as WebKit's
// postMessage does: a promise of the host's payload string.
function bridgedPage(host) {
  const document = new EventTarget();
  const posted = [];
  const handler = {
    postMessage(message) {
      posted.push(message);
      return Promise.resolve().then(() => host(message));
    },
  };
  const bridgeWindow = topWindow({ webkit: { messageHandlers: { dovanta_ipc: handler } } });
  runScript("bridge_world.js", { window: bridgeWindow, document }, "dovanta_ipc");
  const window = topWindow();
  runScript("bridge.js", { window, document });
  return { window, document, posted };
}

// The settled outcome of a call: { value } or { error }.
const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));

test("a call reaches the host as its command name and JSON arguments and resolves with the reply", async () => {
  const cases = [
    { command: "load_state", args: { month: "2026-03" }, cmd: "load_state", json: '{"month":"2026-03"}' },
    { command: "init_app", args: undefined, cmd: "init_app", json: "{}" },
    { command: "init_app", args: null, cmd: "init_app", json: "{}" },
    // Colons and digits in the name or the arguments cannot shift where one ends.
    { command: "plugin:dialog|message", args: { message: "3:4:five" }, cmd: "plugin:dialog|message", json: '{"message":"3:4:five"}' },
    { command: "12:x", args: [":"], cmd: "12:x", json: '[":"]' },
    { command: "", args: {}, cmd: "", json: "{}" },
    { command: 5, args: {}, cmd: "5", json: "{}" },
    // Both sides count the name's length in the same units.
    { command: "plän😀", args: { note: "😀" }, cmd: "plän😀", json: '{"note":"😀"}' },
  ];
  for (const c of cases) {
    const { window, posted } = bridgedPage((message) => "1" + JSON.stringify({ echo: message }));
    const reply = await window.__DOVANTA_IPC__.invoke(c.command, c.args);
    assert.deepEqual(posted, [{ cmd: c.cmd, args: c.json }], String(c.command));
    assert.deepEqual(reply, { echo: { cmd: c.cmd, args: c.json } }, String(c.command));
  }
});

test("the host's refusals, failures and unreadable replies reject with one text", async () => {
  const cases = [
    { what: "a refusal", host: () => "0Command backup not found", result: { error: "Command backup not found" } },
    { what: "an empty refusal", host: () => "0", result: { error: "" } },
    { what: "no payload", host: () => "", result: { error: "The host sent no reply." } },
    { what: "a payload that is no text", host: () => undefined, result: { error: "The host sent no reply." } },
    { what: "a failed post with an error", host: () => { throw new Error("The view is gone."); }, result: { error: "The view is gone." } },
    { what: "a failed post with a text", host: () => { throw "refused"; }, result: { error: "refused" } },
    { what: "a null reply", host: () => "1null", result: { value: null } },
  ];
  for (const c of cases) {
    const { window } = bridgedPage(c.host);
    assert.deepEqual(await outcome(window.__DOVANTA_IPC__.invoke("load_state", {})), c.result, c.what);
  }
  const { window } = bridgedPage(() => "1{not json");
  const { error } = await outcome(window.__DOVANTA_IPC__.invoke("load_state", {}));
  assert.equal(typeof error, "string");
  assert.match(error, /JSON/);
});

test("arguments that cannot be written as JSON reject before anything is posted", async () => {
  const { window, posted } = bridgedPage(() => "1null");
  const cyclic = {};
  cyclic.self = cyclic;
  const cases = [
    { args: { count: 1n }, error: /BigInt/ },
    { args: cyclic, error: /circular/i },
    { args: () => {}, error: /^The arguments cannot be sent as JSON\.$/ },
    { args: Symbol("x"), error: /^The arguments cannot be sent as JSON\.$/ },
  ];
  for (const c of cases) {
    const { error } = await outcome(window.__DOVANTA_IPC__.invoke("save_data", c.args));
    assert.equal(typeof error, "string");
    assert.match(error, c.error);
  }
  assert.deepEqual(posted, []);
});

test("replies settle their own calls, in any order, once; stray reply events are ignored", async () => {
  const answers = [];
  const { window, document } = bridgedPage(
    (message) => new Promise((resolve) => answers.push(() => resolve("1" + JSON.stringify(message.cmd)))),
  );
  const first = outcome(window.__DOVANTA_IPC__.invoke("first"));
  const second = outcome(window.__DOVANTA_IPC__.invoke("second"));
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(answers.length, 2);
  // Events no call is waiting for: forged by the page, or of no known form.
  // "12" has no colon: read as "<id>:<payload>" it would settle call 1.
  for (const detail of [undefined, 7, "", "abc", "12", "99:1true", ":1true", "-1:1true"]) {
    document.dispatchEvent(new CustomEvent("dovanta-bridge-reply", { detail }));
  }
  answers[1]();
  assert.deepEqual(await second, { value: "second" });
  // A later reply for a call already settled changes nothing.
  document.dispatchEvent(new CustomEvent("dovanta-bridge-reply", { detail: "2:0late" }));
  answers[0]();
  assert.deepEqual(await first, { value: "first" });
});

test("the page's bridge object cannot be replaced, changed or defined twice", async () => {
  const { window, document } = bridgedPage(() => "1true");
  const ipc = window.__DOVANTA_IPC__;
  assert.ok(Object.isFrozen(ipc));
  const property = Object.getOwnPropertyDescriptor(window, "__DOVANTA_IPC__");
  assert.deepEqual([property.writable, property.configurable, property.enumerable], [false, false, false]);
  assert.throws(() => {
    window.__DOVANTA_IPC__ = { invoke: () => Promise.resolve("forged") };
  }, TypeError);
  assert.throws(() => Object.defineProperty(window, "__DOVANTA_IPC__", { value: {} }), TypeError);
  // Running the script again in the same page leaves the first bridge in place.
  runScript("bridge.js", { window, document });
  assert.equal(window.__DOVANTA_IPC__, ipc);
  assert.equal(await ipc.invoke("init_app"), true);
});

test("neither script sets anything up inside a frame, and the bridge world needs the handler", () => {
  const posted = [];
  const handler = { postMessage: (message) => (posted.push(message), new Promise(() => {})) };
  const worlds = [
    { what: "a frame", window: frameWindow({ webkit: { messageHandlers: { dovanta_ipc: handler } } }) },
    { what: "no webkit", window: topWindow() },
    { what: "another handler", window: topWindow({ webkit: { messageHandlers: { other: handler } } }) },
    { what: "another name", window: topWindow({ webkit: { messageHandlers: { dovanta_ipc: handler } } }), name: "other" },
  ];
  for (const world of worlds) {
    const document = new EventTarget();
    runScript("bridge_world.js", { window: world.window, document }, world.name ?? "dovanta_ipc");
    document.dispatchEvent(new CustomEvent("dovanta-bridge-call", { detail: "1:8:init_app{}" }));
  }
  assert.deepEqual(posted, []);
  const frame = frameWindow();
  runScript("bridge.js", { window: frame, document: new EventTarget() });
  assert.equal(frame.__DOVANTA_IPC__, undefined);
});

test("the bridge world drops call events that are not of the call form", () => {
  const posted = [];
  const handler = { postMessage: (message) => (posted.push(message), new Promise(() => {})) };
  const document = new EventTarget();
  const bridgeWindow = topWindow({ webkit: { messageHandlers: { dovanta_ipc: handler } } });
  runScript("bridge_world.js", { window: bridgeWindow, document }, "dovanta_ipc");
  for (const detail of [undefined, 12, "", "init_app", ":8:init_app{}", "1:8", "1:-1:x{}", "1:x:init_app{}", "1:1.5:ab{}"]) {
    document.dispatchEvent(new CustomEvent("dovanta-bridge-call", { detail }));
  }
  assert.deepEqual(posted, []);
  document.dispatchEvent(new CustomEvent("dovanta-bridge-call", { detail: "3:8:init_app{}" }));
  assert.deepEqual(posted, [{ cmd: "init_app", args: "{}" }]);
});

test("a call in parts sends each long part once; later calls name it while the host keeps it", async () => {
  let refuse = false;
  const { window, posted } = bridgedPage((message) => (refuse ? "0No." : "1" + JSON.stringify(message.cmd)));
  const people = "[" + "p".repeat(300) + "]";
  const shifts = "[" + "s".repeat(300) + "]";
  const ipc = window.__DOVANTA_IPC__;
  assert.equal(await ipc.invokeParts("save_dataset_cmd", ['{"people":', people, ',"shifts":', shifts, "}"]), "save_dataset_cmd");
  // Piece 1 again, twice; piece 2 is no longer used, so the host lets it go and it is sent anew later.
  await ipc.invokeParts("save_dataset_cmd", ['{"a":', people, ',"b":', people, "}"]);
  await ipc.invokeParts("save_dataset_cmd", ['{"shifts":', shifts, "}"]);
  // A refused call makes the next one send its pieces again.
  refuse = true;
  assert.deepEqual(await outcome(ipc.invokeParts("save_dataset_cmd", ['{"shifts":', shifts, "}"])), { error: "No." });
  refuse = false;
  await ipc.invokeParts("save_dataset_cmd", ['{"shifts":', shifts, "}"]);
  // Texts with colons, digits and characters beyond Latin-1 keep their lengths across the worlds.
  await ipc.invokeParts("plugin:dialog|message", ['{"m":"3:4:plän😀"', "}"]);
  assert.deepEqual(posted, [
    { cmd: "save_dataset_cmd", plan: "t0,d1=1,t2,d2=3,t4", texts: ['{"people":', people, ',"shifts":', shifts, "}"] },
    { cmd: "save_dataset_cmd", plan: "t0,r1,t1,r1,t2", texts: ['{"a":', ',"b":', "}"] },
    { cmd: "save_dataset_cmd", plan: "t0,d3=1,t2", texts: ['{"shifts":', shifts, "}"] },
    { cmd: "save_dataset_cmd", plan: "t0,r3,t1", texts: ['{"shifts":', "}"] },
    { cmd: "save_dataset_cmd", plan: "t0,d4=1,t2", texts: ['{"shifts":', shifts, "}"] },
    { cmd: "plugin:dialog|message", plan: "t0,t1", texts: ['{"m":"3:4:plän😀"', "}"] },
  ]);
  for (const notParts of [undefined, "{}", [1], [{}]]) {
    assert.deepEqual(await outcome(ipc.invokeParts("save_dataset_cmd", notParts)), { error: "The arguments cannot be sent as JSON." });
  }
  assert.equal(posted.length, 6);
});
