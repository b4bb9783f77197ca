// What others do to the data file while the planner types, in the real program. Another program
// renames a copy over the file, then deletes it: every save still reaches the file at its name,
// and the file, the close backup and the screen after a restart hold what was typed. Another user
// of the machine (a umask of 022, a home others may enter, a data folder an earlier version left
// open to them) can read neither the data file, the close backup nor the log, so cannot hold a
// read transaction that would stop the planner's saves.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, renameSync, statSync, unlinkSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  closeFromTitleBar,
  fieldValue,
  pageSettled,
  reloadOnView,
  startApp,
  startWithDataset,
  typeKeyByKey,
  unsavedNotice,
} from "../lib/app.mjs";
import { dataFolderOf, sqlIn } from "../lib/data_file.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { waitFor } from "../lib/webdriver.mjs";

const EDITOR = { within: ".person-editor", label: "Name" };
const nameIn = (file) => sqlIn(file, "SELECT coalesce(name, '') FROM person WHERE id = 1");

/** Starts the program on the small team in `home`, on People, with "Before" typed and saved. */
async function typedBefore(home) {
  const { app } = await startWithDataset(fixture("small"), { home });
  await reloadOnView(app.session, "#/people", ".person-editor");
  await typeKeyByKey(app.session, { ...EDITOR, text: "Before" });
  await pageSettled(app.session);
  return app;
}

/** Types `text` after what the name holds; every save reaches the file and none fails. */
async function typeAndSave(app, file, typed, text) {
  await typeKeyByKey(app.session, { ...EDITOR, text: typed + text, from: typed.length });
  await pageSettled(app.session);
  assert.equal(await unsavedNotice(app.session), null, "no save failed");
  assert.equal(nameIn(file), typed + text, "the data file");
  return typed + text;
}

/** Closes from the title bar; the file and the close backup hold `expected`, and so does the screen after a restart. */
async function closeAndRestart(app, folder, expected) {
  await closeFromTitleBar(app);
  assert.equal(nameIn(join(folder, "rostavo.sqlite")), expected, "the data file");
  assert.equal(nameIn(join(folder, "backup", "dovanta-backup.sqlite")), expected, "the close backup");
  const again = await startApp({ home: app.home });
  try {
    await reloadOnView(again.session, "#/people", ".person-editor");
    assert.equal(await fieldValue(again.session, EDITOR), expected, "the screen after a restart");
  } finally {
    await again.stop();
  }
}

// The machine's user nobody, without groups.
const NOBODY = ["--reuid=nobody", "--regid=nogroup", "--clear-groups"];
/** Runs `command` as nobody: {status, stdout, stderr}. */
const asNobody = (command, args) => spawnSync("setpriv", [...NOBODY, command, ...args], { encoding: "utf8" });

describe("others and the data file", { concurrency: 2, timeout: 600000 }, () => {
  test("another program replaces the file with a copy, then deletes it: every save reaches the file, and nothing is lost", async () => {
    const home = makeHome("dovanta-replaced-");
    const folder = dataFolderOf(home);
    const file = join(folder, "rostavo.sqlite");
    try {
      const app = await typedBefore(home);
      assert.equal(nameIn(file), "Before");

      // What a sync tool or an editor does: a copy under a name of its own, renamed over the file.
      copyFileSync(file, `${file}.sync-part`);
      renameSync(`${file}.sync-part`, file);
      let typed = await typeAndSave(app, file, "Before", " After");

      unlinkSync(file);
      typed = await typeAndSave(app, file, typed, " Again");
      assert.equal(statSync(file).mode & 0o777, 0o600, "the file made again is private");

      const log = readFileSync(join(folder, "logs", "rostavo.log"), "utf8");
      assert.match(log, /the schedule file was replaced while open; opened the file now there/);
      assert.match(log, /the schedule file was deleted while open; made it again/);
      await closeAndRestart(app, folder, typed);
    } finally {
      await removeHome(home);
    }
  });

  test("another user can neither read the data file, the close backup nor the log, nor stop a save", async (t) => {
    if (process.getuid() !== 0) return t.skip("only root can run a process as another user here");
    if (spawnSync("setpriv", ["--version"]).status !== 0) return t.skip("setpriv is missing");
    const mask = process.umask(0o022);
    const home = makeHome("dovanta-others-");
    const folder = dataFolderOf(home);
    const file = join(folder, "rostavo.sqlite");
    let reader = null;
    try {
      // A home others may enter, and a data folder an earlier version made under that umask.
      chmodSync(home, 0o755);
      mkdirSync(folder, { recursive: true, mode: 0o755 });
      chmodSync(join(home, "Documents"), 0o755);
      chmodSync(folder, 0o755);
      const app = await typedBefore(home);
      assert.equal(asNobody("ls", [folder]).status, 0, "the other user can list the data folder");

      // The other user tries to hold a read transaction while the planner types.
      reader = spawn("setpriv", [...NOBODY, "sqlite3", "-batch", file]);
      let read = "";
      let ended = false;
      reader.once("close", () => (ended = true));
      reader.stdout.on("data", (chunk) => (read += chunk));
      reader.stderr.on("data", (chunk) => (read += chunk));
      reader.stdin.on("error", () => undefined);  // it may have ended, refused, before it reads this
      reader.stdin.write("BEGIN; SELECT 'rows ' || count(*) FROM person;\n");
      await waitFor(() => /\n/.test(read) || ended, { what: "the other user's query to be answered", timeoutMs: 30000 });
      assert.doesNotMatch(read, /rows/, "the other user read the data file");
      assert.match(read, /unable to open database/);
      await typeAndSave(app, file, "Before", " After");

      await closeFromTitleBar(app);
      for (const path of [file, join(folder, "backup", "dovanta-backup.sqlite"), join(folder, "logs", "rostavo.log")]) {
        assert.ok(existsSync(path), path);
        assert.equal(statSync(path).mode & 0o777, 0o600, path);
        const cat = asNobody("cat", [path]);
        assert.notEqual(cat.status, 0, `the other user read ${path}`);
        assert.match(cat.stderr, /Permission denied/, path);
      }
    } finally {
      reader?.stdin.end();
      process.umask(mask);
      await removeHome(home);
    }
  });
});
