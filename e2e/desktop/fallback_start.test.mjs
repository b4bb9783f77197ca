// Starts without a usable schedule file, in the real program: after a legacy move that cannot be
// verified, a restore leaves the schedule in the data folder's file, where the session's edits go
// and where the next start finds them; and a start that makes a new, empty file offers the close
// backup before the setup wizard, while a close without a choice never replaces that backup.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { closeFromTitleBar, fieldValue, invokeInPage, reloadOnView, startApp, startWithDataset, typeKeyByKey } from "../lib/app.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { waitFor } from "../lib/webdriver.mjs";

const small = fixture("small");
const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();
const dataDir = (home) => join(home, "Documents", "Dovanta");
const fileOf = (home) => join(dataDir(home), "rostavo.sqlite");
const backupOf = (home) => join(dataDir(home), "backup", "dovanta-backup.sqlite");
const people = (file) => Number(sql(file, "SELECT count(*) FROM person"));
const subtitle = (file) => sql(file, "SELECT value FROM settings WHERE key = 'subtitle'");
const digest = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");

/** The heading of what the window shows once the page has started. */
async function shownHeading(session) {
  return waitFor(
    () => session.execute("const h = document.querySelector('#damaged-file h1, .wizard, .rail'); return h && (h.matches('h1') ? h.textContent : h.className);"),
    { what: "the page's first screen", timeoutMs: 60000 },
  );
}

async function withHome(body) {
  const home = makeHome();
  try {
    await body(home);
  } finally {
    await removeHome(home);
  }
}

test("a restore after an unverifiable legacy move goes into the data folder's file, with the session's edits, and the next start opens it", async () => {
  await withHome(async (home) => {
    // An off-PC copy, made by the program in a home of its own.
    const copy = await withCopy(home);
    const legacy = join(home, "Documents", "Quenwick Rostavo");
    mkdirSync(legacy, { recursive: true });
    writeFileSync(join(legacy, "rostavo.sqlite"), "not a database");

    let app = await startApp({ home });
    assert.equal(await shownHeading(app.session), "The schedule file did not check out");
    assert.deepEqual(await invokeInPage(app.session, "restore_backup", { path: copy }), { ok: true, value: null });
    await reloadOnView(app.session, "#/settings", "#backups");
    const typed = "Typed after the restore";
    await typeKeyByKey(app.session, { label: "Subtitle", text: typed });
    await closeFromTitleBar(app);

    assert.equal(existsSync(fileOf(home)), true, "the data folder's file");
    assert.equal(people(fileOf(home)), small.people.length);
    assert.equal(subtitle(fileOf(home)), typed);
    assert.equal(people(backupOf(home)), small.people.length);
    assert.equal(subtitle(backupOf(home)), typed);

    app = await startApp({ home });
    try {
      assert.equal(await shownHeading(app.session), "rail");
      await reloadOnView(app.session, "#/settings", "#backups");
      assert.equal(await fieldValue(app.session, { label: "Subtitle" }), typed);
    } finally {
      await closeFromTitleBar(app);
    }
    assert.equal(subtitle(backupOf(home)), typed);
  });
});

test("a start that makes a new schedule file offers the close backup first; closing without a choice keeps that backup", async () => {
  await withHome(async (home) => {
    const first = await startWithDataset(small, { home });
    await closeFromTitleBar(first.app);
    const kept = digest(backupOf(home));
    rmSync(fileOf(home));

    // The planner closes at the offer: the new, empty file does not replace the backup.
    let app = await startApp({ home });
    assert.equal(await shownHeading(app.session), "The schedule file is new");
    await closeFromTitleBar(app);
    assert.equal(digest(backupOf(home)), kept);

    // The next start offers it again; restoring it brings the schedule back into the file.
    app = await startApp({ home });
    assert.equal(await shownHeading(app.session), "The schedule file is new");
    await app.session.execute(
      "[...document.querySelectorAll('#damaged-file button')].find((b) => b.textContent.startsWith('Restore the copy saved when the app last closed')).click()",
    );
    await waitFor(() => app.session.execute("return !!document.querySelector('.rail')"), { what: "the restored schedule", timeoutMs: 60000 });
    await closeFromTitleBar(app);
    assert.equal(people(fileOf(home)), small.people.length);
    assert.equal(people(backupOf(home)), small.people.length);

    app = await startApp({ home });
    try {
      assert.equal(await shownHeading(app.session), "rail");
      await reloadOnView(app.session, "#/people", ".person-editor");
      assert.equal(await app.session.execute("return document.querySelectorAll('table.roster tbody tr').length"), small.people.length);
    } finally {
      await closeFromTitleBar(app);
    }
  });
});

/** An off-PC copy of the small dataset in `home`/usb, written by the program in a home of its own. */
async function withCopy(home) {
  let copy;
  await withHome(async (other) => {
    const { app } = await startWithDataset(small, { home: other });
    try {
      const made = await invokeInPage(app.session, "backup_to_folder", { folder: join(home, "usb") });
      assert.equal(made.ok, true, made.error);
      copy = made.value.path;
    } finally {
      await app.stop();
    }
  });
  return copy;
}
