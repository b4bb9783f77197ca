// A day change on a saved month in the real program, with and without a data file that another
// connection holds locked while the change is saved. The month is built (saved), then day 1's
// editor puts person 3 on B2. With the lock, the change's save fails ("Could not save that change."
// and the unsaved notice); the lock then goes, and the window is closed either once the notice has
// gone (the page's own retry saved it) or at once (the close saves it). Either way the grid, the
// saved month in the data file and the screen after a restart are those of the run without the lock.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, test } from "node:test";
import { UNSAVED, closeFromTitleBar, isRunning, pageSettled, startApp, startWithDataset, unsavedNotice } from "../lib/app.mjs";
import { dataFolderOf, holdDataFile, sqlIn } from "../lib/data_file.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { waitFor } from "../lib/webdriver.mjs";

const SAVE_FAILED = "Could not save that change.";
const CHANGED = "Rules have changed since this save. Rebuild to apply them.";

/** What the month view shows: day 1's lines, and its warnings (one says that the saved month is out of date). */
const monthScreen = (session) =>
  session.execute(`
    const cell = [...document.querySelectorAll(".month-grid .month-cell")].find((c) => c.querySelector(".num").textContent === "1");
    const warning = [...document.querySelectorAll(".status-row .warn")].map((w) => w.textContent);
    return { dayOne: [...cell.querySelectorAll(".line")].map((l) => l.textContent), warning };`);
const editorError = (session) => session.execute(`return document.querySelector(".day-editor .error-text")?.textContent ?? null`);

/** The saved month's day 1 as the data file holds it: its B2 entry row, and the B2 slot of its stored build. */
function savedDayOne(file) {
  const row = sqlIn(file, "SELECT date || ' ' || coalesce(person_id, 'none') || ' ' || status || ' ' || source FROM schedule_entry WHERE shift_id = 3 ORDER BY date LIMIT 1");
  const stored = JSON.parse(sqlIn(file, "SELECT value FROM settings WHERE key LIKE 'built_month:%'"));
  const slot = stored.built.days[0].slots.find((s) => s.shiftId === 3);
  const states = sqlIn(file, "SELECT count(*) || ' ' || max(built_at = ?) FROM month_state".replace("?", `'${stored.builtAt}'`));
  return { row: row.replace(/^\d{4}-\d\d-/, ""), slot: { personId: slot.personId, status: slot.status }, monthStates: states };
}

/**
 * Builds the month, changes day 1 with the lock held or not, ends as `ending` says, restarts.
 * Returns what the screen showed after the change, what the file holds, and the screen after the restart.
 */
async function dayChange({ lock, ending = "once the notice has gone" }) {
  const home = makeHome("dovanta-daychange-");
  const file = join(dataFolderOf(home), "rostavo.sqlite");
  let release = null;
  const { app, pid } = await startWithDataset(fixture("small"), { home });
  try {
    const { session } = app;
    await session.setTimeouts({ script: 120000 });
    await session.execute("document.querySelector('.topbar button.accent').click()");
    await waitFor(async () => (await session.execute("return document.querySelector('.status-row').textContent")).includes("Month built and saved."), {
      what: "the month to be built",
    });
    if (lock) release = await holdDataFile(file);
    await session.execute(`[...document.querySelectorAll(".month-grid .month-cell")].find((c) => c.querySelector(".num").textContent === "1").click()`);
    await waitFor(() => session.execute("return !!document.querySelector('.day-editor')"), { what: "the day editor" });
    await session.execute(`
      const label = [...document.querySelectorAll(".day-editor .field > label")].find((l) => l.textContent.startsWith("B2 — "));
      const select = document.getElementById(label.htmlFor);
      const option = [...select.options].find((o) => o.textContent === "3");
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, option.value);
      select.dispatchEvent(new Event("change", { bubbles: true }));`);
    if (lock) {
      await waitFor(async () => (await unsavedNotice(session)) === UNSAVED, { what: "the unsaved notice", timeoutMs: 60000 });
      assert.equal(await editorError(session), SAVE_FAILED);
    } else {
      await pageSettled(session);
    }
    await session.execute("[...document.querySelectorAll('.day-editor button')].find((b) => b.textContent === 'Close').click()");
    await waitFor(() => session.execute("return !document.querySelector('.day-editor')"), { what: "the editor to close" });
    const shown = await monthScreen(session);
    if (lock) {
      await release();
      if (ending === "once the notice has gone") {
        await waitFor(async () => (await unsavedNotice(session)) === null, { what: "the notice to go once the lock has gone", timeoutMs: 60000 });
      }
    }
    await closeFromTitleBar(app);
    await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 120000, intervalMs: 250 });
    const inFile = savedDayOne(file);
    const again = await startApp({ home });
    try {
      await waitFor(() => again.session.execute("return !!document.querySelector('.month-grid')"), { what: "the month view after a restart", timeoutMs: 60000 });
      return { shown, inFile, afterRestart: await monthScreen(again.session) };
    } finally {
      await again.stop();
    }
  } finally {
    await release?.();
    await app.stop().catch(() => undefined);
    await removeHome(home);
  }
}

describe("a day change on a saved month", { concurrency: 3, timeout: 600000 }, () => {
  let unlockedRun = null;
  const unlocked = () => (unlockedRun ??= dayChange({ lock: false }));

  test("without a lock: the grid, the saved month in the file and the screen after a restart hold the change", async () => {
    const { shown, inFile, afterRestart } = await unlocked();
    assert.ok(shown.dayOne.includes("3 B2"), JSON.stringify(shown));
    assert.deepEqual(shown.warning, []);
    assert.deepEqual(inFile, { row: "01 3 filled fill", slot: { personId: 3, status: "filled" }, monthStates: "1 1" });
    assert.deepEqual(afterRestart, shown);
  });

  for (const ending of ["once the notice has gone", "as soon as the lock has gone"]) {
    test(`with the lock, closed ${ending}: the same as without a lock`, async () => {
      const locked = await dayChange({ lock: true, ending });
      assert.ok(!locked.shown.warning.includes(CHANGED), `the month is not shown as out of date: ${JSON.stringify(locked.shown)}`);
      assert.deepEqual(locked, await unlocked());
    });
  }
});
