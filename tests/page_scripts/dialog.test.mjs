// The dialog plugin's page script: alert() and confirm() as message boxes through the bridge.
import { test } from "node:test";
import assert from "node:assert/strict";
import { runScript, topWindow, frameWindow } from "./run_script.mjs";

// A page whose bridge records each call and answers it with `answer(args)`.
function dialogPage(answer, window = topWindow()) {
  const calls = [];
  const ipc = {
    invoke(command, args) {
      calls.push([command, args]);
      return Promise.resolve().then(() => answer(args));
    },
  };
  Object.assign(window, { __DOVANTA_IPC__: ipc, alert: "page alert", confirm: "page confirm" });
  runScript("dialog.js", { window });
  return { window, calls };
}

test("alert shows the message as text and returns at once, whatever the box answers", async () => {
  const unhandled = [];
  const record = (reason) => unhandled.push(reason);
  process.on("unhandledRejection", record);
  try {
    for (const [message, text] of [["Saved.", "Saved."], [undefined, ""], [5, "5"], [null, "null"], ["", ""]]) {
      for (const answer of [() => "Ok", () => { throw "The window is gone."; }]) {
        const { window, calls } = dialogPage(answer);
        assert.equal(window.alert(message), undefined);
        assert.deepEqual(calls, [["plugin:dialog|message", { message: text }]]);
      }
    }
    await new Promise((resolve) => setImmediate(resolve));
  } finally {
    process.off("unhandledRejection", record);
  }
  assert.deepEqual(unhandled, []);
});

test("confirm asks OK/Cancel and resolves to true for the answer Ok alone", async () => {
  const cases = [
    { answer: () => "Ok", result: true },
    { answer: () => "Cancel", result: false },
    { answer: () => "ok", result: false },
    { answer: () => true, result: false },
    { answer: () => null, result: false },
    { answer: () => { throw "The window is gone."; }, result: false },
  ];
  for (const c of cases) {
    const { window, calls } = dialogPage(c.answer);
    const answer = window.confirm("Rebuild March?");
    assert.ok(answer instanceof Promise);
    assert.equal(await answer, c.result);
    assert.deepEqual(calls, [["plugin:dialog|message", { message: "Rebuild March?", buttons: "OkCancel" }]]);
  }
});

test("without the bridge, or in a frame, the page's own alert and confirm stay", () => {
  const bare = topWindow({ alert: "page alert", confirm: "page confirm" });
  runScript("dialog.js", { window: bare });
  const { window: frame, calls } = dialogPage(() => "Ok", frameWindow());
  for (const window of [bare, frame]) {
    assert.equal(window.alert, "page alert");
    assert.equal(window.confirm, "page confirm");
  }
  assert.deepEqual(calls, []);
});
