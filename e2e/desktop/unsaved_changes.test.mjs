// Changes that could not be saved, in the real program. "Before" is typed into People → Name and
// saved; then another connection holds the data file's lock longer than the program's busy wait,
// or the data folder's own small file system is full, and " During" is typed key by key until every
// save has failed. However the window then ends (closed, the page reloaded, a termination signal),
// the data file, the close backup and the screen after a restart hold what the planner saw, unless
// the planner said to close without it; a signal that cannot save ends after a while and logs what
// is missing. Two signals in a row still end with a close backup; while the lock stays they end
// within one more busy wait, and the log says that no close backup was written. Keys typed after
// the close do not keep the window open, and one click on the close button starts the close in
// every state of the save queue. Each scenario runs its own program in its own home folder, side by
// side.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  UNSAVED,
  answerWindow,
  closeFromTitleBar,
  closeWindow,
  fieldValue,
  isRunning,
  otherWindow,
  pageSettled,
  pressAlt,
  programWindows,
  reloadOnView,
  slowDataFileEnv,
  startApp,
  startWithDataset,
  typeKeyByKey,
  unsavedNotice,
} from "../lib/app.mjs";
import { dataFolderOf, holdDataFile, privateDataDisk, sqlIn } from "../lib/data_file.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { waitFor } from "../lib/webdriver.mjs";

const RELOAD_HELD = "The page was not reloaded, because your latest changes are not saved yet. Dovanta keeps trying to save them.";
const EDITOR = { within: ".person-editor", label: "Name" };
const FIRST_PERSON = 1;
const nameQuery = `SELECT coalesce(name, '') FROM person WHERE id = ${FIRST_PERSON}`;

// Whether the frame takes input.
const frameHeld = (session) => session.execute(`return !!document.querySelector(".screen-hold[inert]")`).catch(() => false);

/**
 * Notes in the page when the window asks it to settle its saves before it goes (see settleAsked).
 * With `answer` false the page settles its saves, but the window never hears that it has: the
 * close waits until something else ends it.
 */
const noteSettleAsked = (session, { answer = true } = {}) =>
  session.execute(
    `const settle = window.__dovantaSettle;
     window.__dovantaSettle = (...args) => {
       window.__settleAsked = true;
       const outcome = settle(...args);
       return arguments[0] ? outcome : new Promise(() => {});
     };`,
    [answer],
  );
const settleAsked = (session) => session.execute("return window.__settleAsked === true").catch(() => false);

/**
 * One scenario's program and data folder. Cause "lock": another connection holds the data file's
 * lock; "full": the data folder's own small file system is full; none: a plain folder. block()
 * brings the cause about, unblock() takes it away. Null when the cause cannot be made here (the
 * test is then skipped with the reason).
 */
async function rig(t, cause, { env = {}, dataset = fixture("small") } = {}) {
  const home = makeHome("dovanta-unsaved-");
  const disk = cause === "full" ? await privateDataDisk(home) : null;
  if (disk?.skip) {
    t.skip(disk.skip);
    await removeHome(home);
    return null;
  }
  const folder = disk?.folder ?? dataFolderOf(home);
  const inside = dataFolderOf(home);  // the same folder as the program names it
  const nameIn = (name) => sqlIn(join(disk ? inside : folder, name), nameQuery, disk?.namespaceOf ?? null);
  const file = join(folder, "rostavo.sqlite");
  const driver = disk ? { driverBinary: disk.driverBinary } : {};
  let release = null;
  const { app, pid, mainId } = await startWithDataset(dataset, { home, env, ...driver });
  // Waits for the saves of a locked file (a busy wait of 5 s each) outlast the usual script time.
  await app.session.setTimeouts({ script: 120000 });
  return {
    app,
    session: app.session,
    pid,
    mainId,
    folder,
    file,
    note: (text) => t.diagnostic(text),
    /** The first person's name in the data file, or in another database file of the data folder. */
    nameIn: (name = "rostavo.sqlite") => nameIn(name),
    log: () => {
      const path = join(folder, "logs", "rostavo.log");
      return existsSync(path) ? readFileSync(path, "utf8") : "";
    },
    async block() {
      if (cause === "lock") release = await holdDataFile(file);
      else disk.fill();
    },
    async unblock() {
      if (cause === "lock") await release?.();
      else disk.free();
      release = null;
    },
    /**
     * The data file, the close backup and the screen after a restart all hold `expected`; with
     * `closeBackup` null, no close backup was written.
     */
    async allAgree(expected, { closeBackup = expected } = {}) {
      await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 120000, intervalMs: 250 });
      await app.stop().catch(() => undefined);
      assert.equal(nameIn("rostavo.sqlite"), expected, "the data file");
      const backup = join("backup", "dovanta-backup.sqlite");
      if (closeBackup === null) assert.equal(existsSync(join(folder, backup)), false, "no close backup");
      else assert.equal(nameIn(backup), closeBackup, "the close backup");
      const again = await startApp({ home, ...driver });
      try {
        await reloadOnView(again.session, "#/people", ".person-editor");
        assert.equal(await fieldValue(again.session, EDITOR), expected, "the screen after a restart");
      } finally {
        await again.stop();
      }
    },
    async dispose() {
      await release?.();
      await app.stop().catch(() => undefined);
      await removeHome(home);
      await disk?.end();
    },
  };
}

/** "Before" typed and saved; then the cause; then " During" typed key by key until every save has failed. */
async function typeUnsaved(r) {
  await reloadOnView(r.session, "#/people", ".person-editor");
  await typeKeyByKey(r.session, { ...EDITOR, text: "Before" });
  await pageSettled(r.session);
  assert.equal(r.nameIn(), "Before");
  await r.block();
  await typeKeyByKey(r.session, { ...EDITOR, text: "Before During", from: "Before".length });
  await pageSettled(r.session);
  assert.equal(await fieldValue(r.session, EDITOR), "Before During");
  assert.equal(await unsavedNotice(r.session), UNSAVED, "the saving status says that the newest data is not saved");
}

/** Runs `scenario` on a rig of `cause`, and lets everything go afterwards. */
function withRig(cause, scenario, options) {
  return async (t) => {
    const r = await rig(t, cause, options);
    if (r === null) return;
    try {
      await scenario(r);
    } finally {
      await r.dispose();
    }
  };
}

const endings = {
  async close(r) {
    await closeFromTitleBar(r.app);
  },
  async reload(r) {
    await r.session.execute("window.__beforeReload = true; location.reload();");
    await waitFor(() => r.session.execute("return !window.__beforeReload && !!document.querySelector('.person-editor')"), {
      what: "the reloaded page",
      timeoutMs: 60000,
    });
    assert.equal(await fieldValue(r.session, EDITOR), "Before During", "the reloaded screen");
    await closeFromTitleBar(r.app);
  },
  async SIGTERM(r) {
    process.kill(r.pid, "SIGTERM");
  },
};

describe("changes that could not be saved", { concurrency: 4, timeout: 600000 }, () => {
  for (const cause of ["lock", "full"]) {
    for (const [how, end] of Object.entries(endings)) {
      test(`${cause}: once the cause has gone, ${how} saves the newest data first`, withRig(cause, async (r) => {
        await typeUnsaved(r);
        if (how === "SIGTERM") {
          // The cause goes once the signal's close has asked the page for its saves.
          await noteSettleAsked(r.session);
          await end(r);
          await waitFor(async () => !isRunning(r.pid) || (await settleAsked(r.session)), { what: "the close to begin", timeoutMs: 60000 });
          await r.unblock();
        } else {
          await r.unblock();
          await end(r);
        }
        await r.allAgree("Before During");
      }));
    }
  }

  test("lock: one click on the close button starts the close in every state of the save queue; keeping the window, a held reload, then closing without the changes", withRig("lock", async (r) => {
    const { session } = r;
    await typeUnsaved(r);
    await session.execute(`
      const names = new Map();
      window.__saves = { calls: 0, replies: 0 };
      const noteCall = (event) => {
        const [, id, length, rest] = event.detail.match(/^(\\d+):(\\d+):([\\s\\S]*)$/);
        names.set(id, rest.slice(0, Number(length)));
        if (names.get(id) === "save_dataset_cmd") window.__saves.calls++;
      };
      document.addEventListener("dovanta-bridge-call", noteCall);
      document.addEventListener("dovanta-bridge-parts-call", noteCall);
      document.addEventListener("dovanta-bridge-reply", (event) => {
        if (names.get(event.detail.slice(0, event.detail.indexOf(":"))) === "save_dataset_cmd") window.__saves.replies++;
      });`);
    const saves = () => session.execute("return window.__saves");
    const savesSent = async (calls) => waitFor(async () => (await saves()).calls >= calls, { what: `save ${calls} to go out`, timeoutMs: 60000 });
    let typed = "Before During";
    const typeMore = async (text) => {
      await typeKeyByKey(session, { ...EDITOR, text: typed + text, from: typed.length });
      typed += text;
    };

    /** One close event; the frame takes no input at once, and the planner is asked; the answer is Keep. */
    const oneCloseAsks = async (state, notice = UNSAVED) => {
      closeWindow(r.mainId);
      await waitFor(() => frameHeld(session), { what: `the close to begin (${state})`, timeoutMs: 60000 });
      const question = await otherWindow(r.pid, r.mainId, { what: `the question (${state})`, timeoutMs: 60000 });
      assert.equal(question.title, "Dovanta");
      assert.equal(await unsavedNotice(session), notice);
      return question;
    };
    const keepOpen = async (question, state) => {
      await answerWindow(r.pid, question.id, { by: "enter", what: `the question to go (${state})` });
      await waitFor(async () => !(await frameHeld(session)), { what: `the frame to take input again (${state})` });
      assert.ok(isRunning(r.pid));
    };

    let before = (await saves()).calls;
    await typeMore("1");
    await savesSent(before + 1);
    await keepOpen(await oneCloseAsks("a save runs"), "a save runs");

    before = (await saves()).calls;
    await typeMore("234");
    await savesSent(before + 1);
    await keepOpen(await oneCloseAsks("a save runs, others wait"), "a save runs, others wait");

    await pageSettled(session);
    await keepOpen(await oneCloseAsks("every save failed, the next try waits"), "every save failed");

    // Kept open, the page saves its newest data again by itself after a pause.
    before = (await saves()).calls;
    await savesSent(before + 1);
    await keepOpen(await oneCloseAsks("the page's own try runs"), "the page's own try runs");

    // A reload would drop the newest data: the page stays and says so.
    await pageSettled(session);
    await session.execute("window.__beforeReload = true; location.reload();");
    await waitFor(async () => (await unsavedNotice(session)) === RELOAD_HELD, { what: "the held reload's notice", timeoutMs: 60000 });
    assert.equal(await session.execute("return window.__beforeReload === true"), true, "the page was not reloaded");
    assert.equal(await fieldValue(session, EDITOR), typed);
    assert.equal(await frameHeld(session), false);

    // The planner lets the changes go: the file keeps what it held, and the log says what was lost.
    const question = await oneCloseAsks("closing without the changes", RELOAD_HELD);
    // From the keyboard: the button's mnemonic, again each second until the question has gone.
    await waitFor(() => {
      if (!programWindows(r.pid).some((w) => w.id === question.id)) return true;
      pressAlt(question.id, "c");
      return false;
    }, { what: "the question to be answered", intervalMs: 1000 });
    await r.unblock();  // the close backup waits for the lock
    assert.match(r.log(), /^\S+ \S+ closed without saving changes to people made since \d\d:\d\d:\d\d \(database is locked\)$/m);
    await r.allAgree("Before");
  }));

  test("lock: SIGTERM while the lock stays tries for a while, ends, and logs what was not saved", withRig("lock", async (r) => {
    await typeUnsaved(r);
    const signalled = Date.now();
    process.kill(r.pid, "SIGTERM");
    await waitFor(() => !isRunning(r.pid) || r.log().includes("ended on a termination signal"), {
      what: "the program to give up",
      timeoutMs: 120000,
      intervalMs: 250,
    });
    await r.unblock();  // the close backup waits for the lock
    await waitFor(() => !isRunning(r.pid), { what: "the program to end", timeoutMs: 60000, intervalMs: 250 });
    assert.ok(Date.now() - signalled < 90000, "a bounded time");
    assert.match(
      r.log(),
      /^\S+ \S+ ended on a termination signal without saving changes to people made since \d\d:\d\d:\d\d \(database is locked\)$/m,
    );
    await r.allAgree("Before");
  }));

  // A second signal ends the program within one more busy wait of the data file, whatever holds
  // it: the page's saves and the close backup give up then, and the log says that no close backup
  // was written, and why.
  for (const [when, reach] of Object.entries({
    async "while the page tries its newest data"(r) {
      closeWindow(r.mainId);
      const question = await otherWindow(r.pid, r.mainId, { what: "the question", timeoutMs: 60000 });
      process.kill(r.pid, "SIGTERM");
      await waitFor(() => !programWindows(r.pid).some((w) => w.id === question.id), { what: "the signal's close to take the question away", timeoutMs: 60000 });
    },
    async "once the window has gone and the close backup waits"(r) {
      process.kill(r.pid, "SIGTERM");
      await waitFor(() => programWindows(r.pid).length === 0, { what: "the window to go", timeoutMs: 120000, intervalMs: 250 });
    },
  })) {
    test(`lock: a second SIGTERM ${when} ends the program within one busy wait, and the log says no close backup was written`, withRig("lock", async (r) => {
      await typeUnsaved(r);
      await reach(r);
      const second = Date.now();
      process.kill(r.pid, "SIGTERM");
      await waitFor(() => !isRunning(r.pid), { what: "the program to end", timeoutMs: 60000, intervalMs: 100 });
      const took = Date.now() - second;
      r.note(`ended ${took} ms after the second signal`);
      assert.ok(took < 10000, `ended ${took} ms after the second signal`);
      const log = r.log();
      assert.match(log, /^\S+ \S+ close backup failed: database is locked$/m);
      assert.match(log, /^\S+ \S+ a second termination signal: ending without waiting for the page's saves; .*, and no close backup was written$/m);
      assert.doesNotMatch(log, /the close backup holds what the file holds/);
      await r.unblock();
      await r.allAgree("Before", { closeBackup: null });
    }));
  }

  const NAME = "Maximiliana Konstantinopoulou-Breckenridge";
  const slowLarge = { env: slowDataFileEnv(600), dataset: fixture("large") };

  test("slow disk: a second termination signal ends without waiting for the page, and the close backup holds what the file holds", withRig(null, async (r) => {
    await reloadOnView(r.session, "#/people", ".person-editor");
    await typeKeyByKey(r.session, { ...EDITOR, text: NAME });
    // The first signal's close lasts until the second signal, however quickly the page saves.
    await noteSettleAsked(r.session, { answer: false });
    process.kill(r.pid, "SIGINT");
    await waitFor(() => settleAsked(r.session), { what: "the first signal's close to ask the page for its saves" });
    process.kill(r.pid, "SIGTERM");
    await waitFor(() => !isRunning(r.pid), { what: "the program to end", timeoutMs: 120000, intervalMs: 250 });
    await r.allAgree(r.nameIn());
    const log = r.log();
    assert.match(log, /a second termination signal: ending without waiting for the page's saves; .*, and the close backup holds what the file holds$/m);
    assert.doesNotMatch(log, /close backup failed/);
  }, slowLarge));

  test("slow disk: keys typed after the close neither keep the window open nor reach the file", withRig(null, async (r) => {
    const { session } = r;
    await reloadOnView(session, "#/people", ".person-editor");
    await typeKeyByKey(session, { ...EDITOR, text: NAME });
    await session.execute(`[...document.querySelectorAll(".person-editor label.field")].find((l) => l.firstChild.textContent === "Name").querySelector("input").focus()`);
    closeWindow(r.mainId);
    const key = () =>
      session.call("POST", "/actions", { actions: [{ type: "key", id: "keys", actions: [{ type: "keyDown", value: "x" }, { type: "keyUp", value: "x" }] }] });
    // A key a second while the program runs, as a planner who goes on typing.
    await waitFor(async () => {
      if (!isRunning(r.pid)) return true;
      await key().catch(() => undefined);
      return false;
    }, { what: "the program to end while keys come", timeoutMs: 120000, intervalMs: 1000 });
    await r.allAgree(NAME);
  }, slowLarge));
});
