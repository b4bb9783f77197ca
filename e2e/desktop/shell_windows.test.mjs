// Message boxes and closing the window, seen from the X server: alert() does not wait, confirm()
// waits for the box and answers false when it is closed without OK, and closing the window waits
// for the page's save queue to settle, however long that takes, before the program ends.
import { test, afterEach } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { startApp, invokeInPage, programPid, programWindows, closeWindow, isRunning, otherWindow, answerWindow } from "../lib/app.mjs";
import { waitFor } from "../lib/webdriver.mjs";

let app;

afterEach(async () => {
  await app?.stop();
  app = undefined;
});

async function startWithPid() {
  app = await startApp();
  const pid = await waitFor(() => programPid(app.home), { what: "the program's process" });
  const [main] = await waitFor(() => {
    const windows = programWindows(pid);
    return windows.length === 1 ? windows : null;
  }, { what: "the main window" });
  assert.equal(main.title, "Dovanta");
  return { pid, main };
}

// The page installs its own settle function once its state has mounted; replace it only after that.
function pageSettleInstalled() {
  return waitFor(async () => (await app.session.execute("return typeof window.__dovantaSettle === 'function'")) === true, {
    what: "the page's settle function",
  });
}

const messageBox = (pid, mainId) => otherWindow(pid, mainId, { what: "a message box" });

/** What the page's pending question resolved to (window.__answer), once it is no longer "pending". */
function pageAnswer() {
  return waitFor(async () => {
    const value = await app.session.execute("return window.__answer");
    return value === "pending" ? null : { value };
  }, { what: "the answer" });
}

test("alert returns at once, confirm waits for the box and a closed box answers false", async () => {
  const { pid, main } = await startWithPid();
  const alerted = await app.session.execute(`return [typeof alert("Saved."), Date.now()]`);
  assert.equal(alerted[0], "undefined");
  await answerWindow(pid, (await messageBox(pid, main.id)).id, { by: "close", what: "the box to close" });

  await app.session.execute(`
    window.__answer = "pending";
    const promise = confirm("Rebuild March?");
    window.__isPromise = promise instanceof Promise;
    promise.then((answer) => { window.__answer = answer; });`);
  assert.equal(await app.session.execute("return window.__isPromise"), true);
  const box = await messageBox(pid, main.id);
  // Nothing can be awaited here: the box is open, and the question must not have answered by itself.
  await delay(300);
  assert.equal(await app.session.execute("return window.__answer"), "pending");
  await answerWindow(pid, box.id, { by: "close", what: "the box to close" });
  const answer = await pageAnswer();
  assert.deepEqual(answer, { value: false });
});

test("confirm answers true when the box is answered with OK", async () => {
  const { pid, main } = await startWithPid();
  await app.session.execute(`
    window.__answer = "pending";
    confirm("Finish the setup again?").then((answer) => { window.__answer = answer; });`);
  await answerWindow(pid, (await messageBox(pid, main.id)).id, { what: "the box to take OK" });
  const answer = await pageAnswer();
  assert.deepEqual(answer, { value: true });
});

test("the message command answers Ok when its box is closed", async () => {
  const { pid, main } = await startWithPid();
  const pending = invokeInPage(app.session, "plugin:dialog|message", { message: "Hello", title: "Notice" });
  const box = await messageBox(pid, main.id);
  assert.equal(box.title, "Notice");
  await answerWindow(pid, box.id, { by: "close", what: "the box to close" });
  assert.deepEqual(await pending, { ok: true, value: "Ok" });
});

test("the save chooser starts at the default path and answers the chosen file, or null when cancelled", async () => {
  const { pid, main } = await startWithPid();
  const folder = join(app.home, "Documents");
  mkdirSync(folder, { recursive: true });
  const args = { title: "Save the calendar as a PDF", defaultPath: join(folder, "March 2026.pdf"), filters: [{ name: "PDF", extensions: ["pdf"] }] };
  const accepted = invokeInPage(app.session, "plugin:dialog|save", args);
  const chooser = await messageBox(pid, main.id);
  assert.equal(chooser.title, "Save the calendar as a PDF");
  await answerWindow(pid, chooser.id, { what: "the chooser to take the file" });
  assert.deepEqual(await accepted, { ok: true, value: join(folder, "March 2026.pdf") });

  const cancelled = invokeInPage(app.session, "plugin:dialog|save", args);
  await answerWindow(pid, (await messageBox(pid, main.id)).id, { by: "close", what: "the chooser to close" });
  assert.deepEqual(await cancelled, { ok: true, value: null });
});

test("the folder chooser starts at the default folder and answers it when chosen", async () => {
  const { pid, main } = await startWithPid();
  const folder = join(app.home, "Backups");
  mkdirSync(folder, { recursive: true });
  const chosen = invokeInPage(app.session, "plugin:dialog|open", { directory: true, multiple: false, title: "Choose a backup folder", defaultPath: folder });
  const chooser = await messageBox(pid, main.id);
  assert.equal(chooser.title, "Choose a backup folder");
  await answerWindow(pid, chooser.id, { what: "the chooser to take the folder" });
  assert.deepEqual(await chosen, { ok: true, value: folder });
});

test("closing the window waits for the page's settle function before the program ends", async () => {
  const { pid, main } = await startWithPid();
  await app.session.execute(`window.__dovantaSettle = () => new Promise((resolve) => setTimeout(resolve, 2500));`);
  closeWindow(main.id);
  await delay(1000);
  assert.equal(isRunning(pid), true, "ended before the page had settled");
  await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 60000 });
});

test("a settle function that has not finished holds the close past any fixed time, until it finishes", async () => {
  const { pid, main } = await startWithPid();
  await pageSettleInstalled();
  // The pending promise is kept reachable from the page: WebKit drops a call whose promise was collected.
  await app.session.execute(`window.__dovantaSettle = () => {
    window.__closingSince = Date.now();
    window.__pending = new Promise((resolve) => (window.__release = resolve));
    return window.__pending;
  };`);
  closeWindow(main.id);
  // Six seconds by the page's own clock: more than the fixed wait the close once gave the page.
  await waitFor(() => app.session.execute("return window.__closingSince !== undefined && Date.now() - window.__closingSince > 6000"), {
    what: "six seconds of closing",
    timeoutMs: 60000,
  });
  assert.equal(isRunning(pid), true, "ended while the page was still settling");
  // The window may go before the driver has its answer.
  await app.session.execute("window.__release()").catch(() => undefined);
  await waitFor(() => !isRunning(pid), { what: "the program to end once the page has settled", timeoutMs: 60000 });
});

test("closing the window without a settle function ends the program", async () => {
  const { pid, main } = await startWithPid();
  await pageSettleInstalled();
  await app.session.execute(`delete window.__dovantaSettle;`);
  closeWindow(main.id);
  await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 60000 });
});

test("the page runs in a sandboxed web process", async () => {
  const { pid } = await startWithPid();
  const children = (id) =>
    readdirSync(`/proc/${id}/task`).flatMap((task) => {
      try {
        return readFileSync(`/proc/${id}/task/${task}/children`, "latin1").split(" ").filter(Boolean);
      } catch {
        return [];
      }
    });
  const command = (id) => readFileSync(`/proc/${id}/cmdline`, "latin1").split("\0").filter(Boolean);
  const launched = children(pid).map(command);
  const sandboxed = launched.filter((argv) => argv[0].endsWith("bwrap") && argv.some((a) => a.endsWith("WebKitWebProcess")));
  const bare = launched.filter((argv) => argv[0].endsWith("WebKitWebProcess"));
  assert.ok(sandboxed.length >= 1, JSON.stringify(launched));
  assert.deepEqual(bare, []);
});
