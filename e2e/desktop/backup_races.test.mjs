// Edits made while a restore or "Back up now" runs, in the real program: what the planner sees once
// it has finished is what the data file holds, what the close backup holds after closing, and what
// the next start shows. A keystroke exactly at the command's reply (the page's bridge reply event)
// and steady typing through the whole operation must neither undo the restore nor put back the
// off-PC time that the host wrote, and an edit that was not taken says so.
import { test, afterEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { closeFromTitleBar, invokeInPage, pageSettled, startApp } from "../lib/app.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const sql = (file, query) => execFileSync("sqlite3", ["-cmd", ".timeout 5000", file, query], { encoding: "utf8" }).trim();
const setting = (file, key) => sql(file, `SELECT coalesce(value, '') FROM settings WHERE key = '${key}'`);
const EDIT_REFUSED = "A change was not saved because a backup or restore was running. Please make it again.";

// Page helpers: a labelled box of the screen, typing into it as an input event does, the rail.
const HELPERS = `
  const box = (label, scope = document) =>
    [...scope.querySelectorAll("label.field")].find((l) => l.firstChild.textContent === label)?.querySelector("input, textarea");
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  const typeInto = (input, text) => {
    setValue.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const go = (name) => [...document.querySelectorAll(".rail button.nav")].find((b) => b.textContent.startsWith(name)).click();
`;

let app;
let home;

afterEach(async () => {
  await app?.stop();
  app = undefined;
  if (home) await removeHome(home);
  home = undefined;
});

const inPage = (body, args = []) => app.session.execute(`${HELPERS}\n${body}`, args);
const dataFile = () => join(home, "Documents", "Dovanta", "rostavo.sqlite");
const closeBackup = () => join(home, "Documents", "Dovanta", "backup", "dovanta-backup.sqlite");

async function start(shown = ".rail") {
  app = await startApp({ home });
  await waitFor(() => app.session.execute(`return !!document.querySelector("${shown}")`), { what: "the page", timeoutMs: 60000 });
}

async function close() {
  await closeFromTitleBar(app);
  app = undefined;
}

async function showScreen(name, ready) {
  await inPage(`go(arguments[0])`, [name]);
  await waitFor(() => inPage(`return !!document.querySelector(arguments[0])`, [ready]), { what: `the ${name} screen` });
}

/** The first person's name in the People screen's editor, the settings the planner reads on the settings screen. */
async function whatThePlannerSees() {
  await showScreen("People", ".person-editor");
  const name = await inPage(`return box("Name", document.querySelector(".person-editor")).value`);
  await showScreen("Settings", "#backups");
  return {
    name,
    ...(await inPage(`return {
      subtitle: box("Subtitle").value,
      reminder: box("Remind after this many days").value,
      folder: box("Off-PC folder").value,
      lastCopy: [...document.querySelectorAll("#backups p.help")].find((p) => p.textContent.startsWith("Last off-PC backup: ")).textContent,
    }`)),
  };
}

/** The same read from a database file (the data file or the close backup), as the screen would show it. */
function whatTheFileHolds(file) {
  const at = setting(file, "last_offpc_backup_at");
  return {
    name: sql(file, "SELECT coalesce(name, '') FROM person WHERE id = 1"),
    subtitle: setting(file, "subtitle"),
    reminder: setting(file, "offpc_reminder_days"),
    folder: setting(file, "backup_folder"),
    lastCopy: `Last off-PC backup: ${at ? at.replace("T", " ").slice(0, 16) : "never"}`,
  };
}

/**
 * The first session stores state A and closes (the close backup holds A); the second start edits a
 * person's name and the Subtitle through the screens (state B), which the file then holds.
 */
async function twoStates(name = "medium") {
  home = makeHome();
  const a = fixture(name);
  await start(".wizard");
  assert.deepEqual(await invokeInPage(app.session, "save_dataset_cmd", { data: a, clearMonths: true, skipBackup: true }), { ok: true, value: null });
  await close();
  await start();
  await showScreen("People", ".person-editor");
  await inPage(`typeInto(box("Name", document.querySelector(".person-editor")), "Name of state B")`);
  await showScreen("Settings", "#backups");
  await inPage(`typeInto(box("Subtitle"), "Subtitle of state B")`);
  await pageSettled(app.session);
  const stored = setting(dataFile(), "subtitle");
  if (stored !== "Subtitle of state B") {
    // What the screen says then tells a refused or failed save from one that was never asked for.
    const screen = await inPage(`return { subtitle: box("Subtitle").value, notices: [...document.querySelectorAll("[role=status], [role=alert], .error-text")].map((e) => e.textContent) }`);
    assert.fail(`the file holds the subtitle ${JSON.stringify(stored)} once the saves have settled; the screen: ${JSON.stringify(screen)}`);
  }
  return { a, b: { name: "Name of state B", subtitle: "Subtitle of state B" } };
}

/**
 * Makes the page type one key into the reminder box at the moment the reply of `command` arrives,
 * before the page's own code goes on from it, and note the bridge's calls and replies in order.
 */
async function keystrokeAtReplyOf(command) {
  await inPage(
    `const command = arguments[0];
     const names = new Map();
     window.__bridgeOrder = [];
     const noteCall = (event) => {
       const [id, length, rest] = event.detail.match(/^(\\d+):(\\d+):([\\s\\S]*)$/).slice(1);
       names.set(id, rest.slice(0, Number(length)));
       window.__bridgeOrder.push("call " + names.get(id));
     };
     document.addEventListener("dovanta-bridge-call", noteCall);
     document.addEventListener("dovanta-bridge-parts-call", noteCall);
     document.addEventListener("dovanta-bridge-reply", (event) => {
       const id = event.detail.slice(0, event.detail.indexOf(":"));
       window.__bridgeOrder.push("reply " + names.get(id));
       if (names.get(id) !== command || window.__typedAtReply !== undefined) return;
       const input = box("Remind after this many days");
       window.__typedAtReply = input.value + "7";
       typeInto(input, window.__typedAtReply);
     });`,
    [command],
  );
}

/** Waits until the operation is over: the frame takes input again and no notice shows. */
async function operationOver(what) {
  await waitFor(
    () => inPage(`return document.querySelector(".busy-notice")?.hidden !== false && !document.querySelector(".app")?.hasAttribute("inert") && !!document.querySelector("#backups")`),
    { what, timeoutMs: 60000 },
  );
  await pageSettled(app.session);
}

/** The screen, the data file, the close backup after closing and the screen after a restart agree. */
async function allAgree(expected) {
  const seen = await whatThePlannerSees();
  assert.deepEqual({ ...seen, ...expected }, seen, "the screen shows what the planner expects");
  assert.deepEqual(whatTheFileHolds(dataFile()), seen, "the data file holds what the screen shows");
  await close();
  assert.deepEqual(whatTheFileHolds(closeBackup()), seen, "the close backup holds what the screen showed");
  await start();
  assert.deepEqual(await whatThePlannerSees(), seen, "the next start shows it again");
}

test("a keystroke at the moment the restore replies neither undoes the restore nor vanishes without a word", { timeout: 300000 }, async () => {
  const { a } = await twoStates();
  await keystrokeAtReplyOf("restore_backup");
  await inPage(`[...document.querySelectorAll("#backups button")].find((b) => b.textContent === "Restore that copy").click()`);
  await operationOver("the restore to finish");
  const order = await inPage("return window.__bridgeOrder");
  assert.notEqual(await inPage("return window.__typedAtReply"), undefined, `a key was typed at the reply (${order})`);
  assert.deepEqual(whatTheFileHolds(dataFile()), await whatThePlannerSees(), `the data file holds what the screen shows (${order})`);
  // The key met a screen that took no edit: it was refused, and the screen says so.
  assert.equal(await inPage(`return document.querySelector("main.main > p.error-text")?.textContent`), EDIT_REFUSED, order.join(", "));
  assert.deepEqual(order.slice(order.indexOf("reply restore_backup")).filter((entry) => entry.startsWith("call")).slice(0, 2), ["call load_state", "call list_backups"]);
  await allAgree({ name: a.people[0].name, subtitle: a.settings.subtitle, reminder: String(a.settings.offpcReminderDays) });
});

test("a keystroke at the moment Back up now replies keeps the off-PC time and folder that the host wrote", { timeout: 300000 }, async () => {
  const { b } = await twoStates();
  const folder = join(home, "offpc");
  mkdirSync(folder);
  await inPage(`typeInto(box("Off-PC folder"), arguments[0])`, [folder]);
  await pageSettled(app.session);
  await keystrokeAtReplyOf("backup_to_folder");
  await inPage(`[...document.querySelectorAll("#backups button")].find((b) => b.textContent === "Back up now").click()`);
  await operationOver("the copy to finish");
  await waitFor(() => inPage(`return [...document.querySelectorAll("#backups p.help")].some((p) => p.textContent.startsWith("Copied to "))`), {
    what: "the copy's message",
  });
  assert.deepEqual(whatTheFileHolds(dataFile()), await whatThePlannerSees(), "the data file holds what the screen shows");
  assert.equal(await inPage(`return document.querySelector("main.main > p.error-text")?.textContent`), EDIT_REFUSED);
  const seen = await whatThePlannerSees();
  assert.match(seen.lastCopy, /^Last off-PC backup: \d{4}-\d\d-\d\d \d\d:\d\d$/);
  await allAgree({ ...b, folder, reminder: "14" });
});

/**
 * Types with real keys into the reminder box every 120 ms (Backspace, then a digit) while the page
 * clicks `button` after the first keys, and goes on until the operation has been over for eight
 * keys, putting the focus back into the box once the frame takes input again; three rounds, since a
 * key lands next to the reply only now and then. After each round the data file holds what the
 * screen shows.
 */
async function typeSteadilyThrough(button) {
  for (let round = 1; round <= 3; round++) {
    await typeOneRound(button);
    assert.deepEqual(whatTheFileHolds(dataFile()), await whatThePlannerSees(), `after round ${round} the data file holds what the screen shows`);
  }
}

async function typeOneRound(button) {
  await inPage(
    `const input = box("Remind after this many days");
     input.focus();
     window.__clicked = false;
     setTimeout(() => {
       [...document.querySelectorAll("#backups button")].find((b) => b.textContent === arguments[0]).click();
       window.__clicked = true;
     }, 600);`,
    [button],
  );
  const key = (value) =>
    app.session.call("POST", "/actions", { actions: [{ type: "key", id: "keys", actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }] });
  const began = Date.now();
  let overFor = 0;
  for (let n = 0; overFor < 8; n++) {
    await key(n % 2 === 0 ? "\uE003" : String(1 + (n % 9)));
    // Once the operation is over, the box takes the keys again.
    const over = await inPage(
      `const over = window.__clicked && document.querySelector(".busy-notice")?.hidden !== false;
       const input = box("Remind after this many days");
       if (over && input && document.activeElement !== input) input.focus();
       return over;`,
    );
    if (over) overFor += 1;
    await delay(Math.max(0, began + (n + 1) * 120 - Date.now()));
  }
  await operationOver("the operation to finish");
}

// The large dataset, so that the operation lasts several keys.
test("steady typing through a restore leaves the restored schedule, and the screen and file agree", { timeout: 300000 }, async () => {
  const { a } = await twoStates("large");
  await typeSteadilyThrough("Restore that copy");
  await allAgree({ name: a.people[0].name, subtitle: a.settings.subtitle });
});

test("steady typing through Back up now keeps the off-PC time, and the screen and file agree", { timeout: 300000 }, async () => {
  const { b } = await twoStates("large");
  const folder = join(home, "offpc");
  mkdirSync(folder);
  await inPage(`typeInto(box("Off-PC folder"), arguments[0])`, [folder]);
  await pageSettled(app.session);
  await typeSteadilyThrough("Back up now");
  const seen = await whatThePlannerSees();
  assert.match(seen.lastCopy, /^Last off-PC backup: \d{4}-\d\d-\d\d \d\d:\d\d$/);
  await allAgree({ ...b, folder });
});
