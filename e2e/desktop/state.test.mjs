// The page's application state in the real program: start phases, the save-failure sentence,
// saves queued at close, and the damaged-file screen with its restore of the close backup.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { invokeInPage, isRunning, programPath } from "../lib/app.mjs";
import { holdDataFile } from "../lib/data_file.mjs";
import { homeEnv, makeHome, removeHome } from "../lib/home.mjs";
import { PLACE_IN_PAGE } from "../lib/open_slots.mjs";
import { startDriver, waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const medium = fixture("medium");
const large = fixture("large");
const homes = [];
after(async () => {
  for (const home of homes) await removeHome(home);
});

function newHome() {
  const home = makeHome("dovanta-state-e2e-");
  homes.push(home);
  return home;
}

const dataDir = (home) => join(home, "Documents", "Dovanta");
const databaseOf = (home) => join(dataDir(home), "rostavo.sqlite");
const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();

/** The processes that the given process started. */
function childPids(pid) {
  const pids = [];
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    const text = readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").trim();
    if (text) pids.push(...text.split(/\s+/).map(Number));
  }
  return pids;
}

/** Starts the program in the given home folder (kept afterwards, so a second start finds its files). */
async function startIn(home) {
  const env = homeEnv(home);
  const driver = await startDriver({ env });
  let session;
  try {
    session = await driver.newSession({ "webkitgtk:browserOptions": { binary: programPath(), args: ["--automation"] } });
    await session.setTimeouts({ script: 20000 });
  } catch (error) {
    await driver.stop();
    throw error;
  }
  const program = realpathSync(programPath());
  const [pid] = childPids(driver.child.pid).filter((child) => {
    try {
      return realpathSync(`/proc/${child}/exe`) === program;
    } catch {
      return false;
    }
  });
  assert.ok(pid, "the program's process");
  return {
    session,
    /** Closes the window as the user does and waits until the program has ended by itself. */
    async closeWindow() {
      session.call("DELETE", "/window").catch(() => undefined);
      await waitFor(() => !isRunning(pid), { timeoutMs: 60000, what: "the program to exit" });
      await session.delete();
      await driver.stop();
    },
    async stop() {
      await session.delete();
      await driver.stop();
    },
  };
}

/** What fills the window: "opening", "damaged", "error", "wizard" or "layout". */
function phaseOf(session) {
  return session.execute(`
    const h1 = document.querySelector("h1")?.textContent;
    if (document.querySelector(".rail")) return "layout";
    if (document.querySelector(".wizard")) return "wizard";
    if (h1 === "Opening the schedule…") return "opening";
    if (h1 === "The schedule file did not check out") return "damaged";
    if (h1 === "Could not open the schedule") return "error";
    return "other";`);
}

async function waitForPhase(session, phase, timeoutMs = 15000) {
  await waitFor(async () => (await phaseOf(session)) === phase, { timeoutMs, what: `the ${phase} phase` });
}

/** Saves a dataset through the host and reloads the page, which then shows the main layout. */
async function seedDataset(session, data = medium) {
  const reply = await invokeInPage(session, "save_dataset_cmd", { data, clearMonths: true, skipBackup: true });
  assert.deepEqual(reply, { ok: true, value: null });
  // The fixtures' open slots lie in 2026: the page opens on the preview of March 2026, whose Back
  // button leads to the month view of that month.
  await session.execute("location.hash = '#/print/2026-03'; location.reload()");
  await waitFor(() => session.execute(`return !!document.querySelector(".preview-bar")`), { what: "the preview" });
  await session.execute(`[...document.querySelectorAll(".preview-bar button")].find((b) => b.textContent === "Back").click()`);
  await waitForPhase(session, "layout");
}

/** Fills the first open slot of the shown month with the first person offered: one queued save. */
async function placeFirstOpenSlot(session) {
  const placed = await session.executeAsync(`${PLACE_IN_PAGE}
    const done = arguments[0];
    placeInPage(null).then(done, (e) => done({ error: String(e) }));`);
  assert.ok(placed.personId, JSON.stringify(placed));
}

const saveFailedSentence = (session) =>
  session.execute(`return document.querySelector("main.main > p.error-text")?.textContent ?? null`);

describe("application state in the installed program", () => {
  it("a first start on an empty Documents folder reaches the running phase", async () => {
    const home = newHome();
    const app = await startIn(home);
    try {
      await waitForPhase(app.session, "wizard");
      assert.ok(existsSync(databaseOf(home)));
      // The address follows the screen in an effect after the first paint: awaited, not read at once.
      const hash = await waitFor(() => app.session.execute("return location.hash"), { what: "the address to be set" });
      assert.equal(hash, "#/month");
    } finally {
      await app.stop();
    }
  });

  it("a load that the host refuses shows the error card with the fixed sentence, never the wizard", async () => {
    const home = newHome();
    const first = await startIn(home);
    await waitForPhase(first.session, "wizard");
    await first.closeWindow();
    // A saved month that cannot be read makes the host refuse the load while the start itself works.
    sql(databaseOf(home), "INSERT INTO settings (key, value) VALUES ('built_month:2026-01', '{}')");

    const app = await startIn(home);
    try {
      await waitForPhase(app.session, "error");
      const help = await app.session.execute(`return document.querySelector(".center-page .card p.help")?.textContent`);
      assert.equal(help, "Could not open the schedule.");
      assert.equal(await app.session.execute(`return document.querySelectorAll("button").length`), 0);
    } finally {
      await app.stop();
    }
  });

  it("a refused save shows the frame's sentence until a later save succeeds", async () => {
    const home = newHome();
    const app = await startIn(home);
    try {
      await waitForPhase(app.session, "wizard");
      await seedDataset(app.session);
      assert.equal(await saveFailedSentence(app.session), null);

      const unlock = await holdDataFile(databaseOf(home));
      await placeFirstOpenSlot(app.session);
      await waitFor(async () => (await saveFailedSentence(app.session)) === "Could not save that change.", {
        timeoutMs: 60000,
        what: "the save-failure sentence",
      });
      await unlock();

      await placeFirstOpenSlot(app.session);
      await waitFor(async () => (await saveFailedSentence(app.session)) === null, { what: "the sentence to go" });
    } finally {
      await app.stop();
    }
  });

  it("saves still queued when the window closes reach the file", async () => {
    const home = newHome();
    const app = await startIn(home);
    const database = databaseOf(home);
    await waitForPhase(app.session, "wizard");
    await seedDataset(app.session, large);

    // Eight open slots to fill, each edit a whole save of the large dataset. The edits go in one go
    // while the file is locked: the first save waits in the host and the others in the page's queue.
    // The window is closed during the lock, so every edit is still unsaved when the close is asked
    // for; the lock ends well within the host's busy time-out. (With three edits the host happened
    // to finish them before the window went even without the page's settle call; with eight it
    // does not.)
    const EDITS = 8;
    const titles = await app.session.execute(
      `return [...document.querySelectorAll(".gap-row strong")].slice(0, ${EDITS}).map((s) => s.textContent)`,
    );
    assert.equal(titles.length, EDITS);
    const unlock = await holdDataFile(database);
    // All eight are placed before the close is asked for, so a slow machine cannot close the window
    // before the page has made them. A save that gives up on the lock is followed by later ones, each
    // writing the whole dataset.
    const picks = await app.session.executeAsync(
      `${PLACE_IN_PAGE}
      const [titles, done] = arguments;
      (async () => {
        const placed = [];
        for (const title of titles) placed.push(await placeInPage(title));
        done(placed);
      })();`,
      [titles],
    );
    assert.equal(picks.length, EDITS, JSON.stringify(picks));
    const closing = app.closeWindow();
    await new Promise((done) => setTimeout(done, 800));
    await unlock();
    await closing;

    const year = 2026;
    for (const { title, personId } of picks) {
      const [, month, day, code] = title.match(/^\S+ (\d\d)\/(\d\d): (.+)$/);
      const query = `SELECT count(*) FROM day_override o JOIN shift s ON s.id = o.shift_id
        WHERE o.date = '${year}-${month}-${day}' AND s.code = '${code}' AND o.person_id = ${Number(personId)} AND o.kind = 'fill'`;
      assert.equal(sql(database, query), "1", `${title} filled by ${personId}`);
    }
  });

  it("a file that fails its integrity check shows the damaged-file screen, and its close backup restores without a restart", async () => {
    const home = newHome();
    // A first session leaves a database holding the medium fixture and, at exit, its close backup.
    const first = await startIn(home);
    await waitForPhase(first.session, "wizard");
    await seedDataset(first.session);
    await first.closeWindow();
    const closeBackup = join(dataDir(home), "backup", "dovanta-backup.sqlite");
    await waitFor(() => existsSync(closeBackup), { what: "the close backup" });

    writeFileSync(databaseOf(home), "x".repeat(200));
    const app = await startIn(home);
    try {
      await waitForPhase(app.session, "damaged");
      const texts = await app.session.execute(`return [...document.querySelectorAll(".card.stack > p.help")].map((p) => p.textContent)`);
      assert.equal(texts[0], "The schedule file failed its integrity check.");
      const offer = await app.session.execute(`return document.querySelector(".card.stack > button.primary")?.textContent`);
      assert.match(offer, /^Restore the copy saved when the app last closed \(.+\)$/);

      await app.session.execute(`document.querySelector(".card.stack > button.primary").click()`);
      await waitForPhase(app.session, "layout");
      const people = await app.session.execute(`return document.querySelectorAll(".rail .nav").length`);
      assert.equal(people, 8);
      assert.equal(sql(databaseOf(home), "SELECT count(*) FROM person"), String(medium.people.length));
    } finally {
      await app.stop();
    }
  });
});
